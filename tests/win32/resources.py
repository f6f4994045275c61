#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# What Windows reads of a program of ours before it runs it, read back with pefile: the version
# resource (product name, file and product version, copyright line, original file name) that
# Explorer's properties and SmartScreen show, and the manifest that says how to run it.
#
#   resources.py VERSION PROGRAM.exe ORIGINAL_NAME [--installer]
#
# The game's manifest asks for the player's own rights, each monitor's DPI, the Windows
# versions it was written for and UTF-8 as its code page; the installer's (NSIS's own) asks
# for the player's rights and the DPI. Exits 1 with what is missing, 77 without pefile.
import sys
import xml.etree.ElementTree as ET

try:
    import pefile
except ImportError:
    print("SKIP: no pefile (Debian's python3-pefile)")
    sys.exit(77)

version, program, original = sys.argv[1:4]
installer = "--installer" in sys.argv[4:]
problems = []

pe = pefile.PE(program)
strings = {}
fixed = None
for info in getattr(pe, "FileInfo", []) or []:
    for entry in info:
        for table in getattr(entry, "StringTable", []):
            strings.update({k.decode(): v.decode() for k, v in table.entries.items()})
for f in getattr(pe, "VS_FIXEDFILEINFO", []) or []:
    fixed = f

numbers = [int(n) for n in version.split(".")] + [0, 0, 0]
expected = {
    "ProductName": "Кто там?",
    "FileVersion": version,
    "ProductVersion": version,
    "OriginalFilename": original,
}
for key, value in expected.items():
    got = strings.get(key)
    # The installer's versions are written in four numbers, as NSIS takes them.
    if installer and key.endswith("Version") and got == ".".join(map(str, numbers[:4])):
        continue
    if got != value:
        problems.append(f"{key} is {got!r}, not {value!r}")
if "Copyright (C) 2026 the ktotam developers" not in strings.get("LegalCopyright", ""):
    problems.append(f"LegalCopyright is {strings.get('LegalCopyright')!r}")
if fixed is None:
    problems.append("no fixed version information")
else:
    got = [fixed.FileVersionMS >> 16, fixed.FileVersionMS & 0xFFFF,
           fixed.FileVersionLS >> 16, fixed.FileVersionLS & 0xFFFF]
    if got != numbers[:4]:
        problems.append(f"the file version's numbers are {got}, not {numbers[:4]}")

manifest = None
kinds = pe.DIRECTORY_ENTRY_RESOURCE.entries if hasattr(pe, "DIRECTORY_ENTRY_RESOURCE") else []
for kind in kinds:
    if kind.id != pefile.RESOURCE_TYPE["RT_MANIFEST"]:
        continue
    for name in kind.directory.entries:
        for language in name.directory.entries:
            data = language.data.struct
            manifest = pe.get_data(data.OffsetToData, data.Size)
if manifest is None:
    problems.append("no manifest")
else:
    root = ET.fromstring(manifest)

    def texts(tag):
        return [e.text.strip() if e.text else "" for e in root.iter() if e.tag.endswith("}" + tag)]

    levels = [e.get("level") for e in root.iter() if e.tag.endswith("}requestedExecutionLevel")]
    if levels != ["asInvoker"]:
        problems.append(f"the execution level is {levels}, not asInvoker")
    if not any(t.startswith("true") for t in texts("dpiAware")):
        problems.append(f"not DPI-aware: {texts('dpiAware')}")
    if not installer:
        if not any(t.startswith("PerMonitorV2") for t in texts("dpiAwareness")):
            problems.append(f"not aware of each monitor's DPI: {texts('dpiAwareness')}")
        if texts("activeCodePage") != ["UTF-8"]:
            problems.append(f"the code page is {texts('activeCodePage')}, not UTF-8")
        systems = {e.get("Id") for e in root.iter() if e.tag.endswith("}supportedOS")}
        for name, guid in [("10 and 11", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"),
                           ("8.1", "{1f676c76-80e1-4239-95bb-83d0f6d0da78}"),
                           ("7", "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}")]:
            if guid not in systems:
                problems.append(f"Windows {name} is not among the supported systems")

for p in problems:
    print(f"{program}: {p}")
if problems:
    sys.exit(1)
print(f"PASS: {program}: {strings.get('ProductName')} {strings.get('FileVersion')}, "
      f"{strings.get('OriginalFilename')}, manifest as asked")
