// SPDX-License-Identifier: GPL-3.0-or-later
// The run-time services the game relies on: tick clock, delay, random numbers, calendar time,
// buffered file streams, heap, console line, exit and abort.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

// Ticks of the PC timer (18.2 per second) since start-up; never decreases.
int32_t sys_ticks();
// Milliseconds in a number of ticks of that timer, to the nearest.
int sys_ticks_to_ms(int32_t ticks);
// Waits ms milliseconds without reading the keyboard: keys typed meanwhile stay queued.
void sys_delay(uint16_t ms);

// The system's sound output: opened once (false: none, and the game plays silently); a sound
// of mono 16-bit samples at the platform's rate started delayMs from now, left as it is until
// it has played or every sound is stopped.
inline constexpr int SYS_SOUND_RATE = 22050;
bool sys_sound_open();
void sys_sound_play(const int16_t* samples, uint32_t count, uint32_t delayMs);
void sys_sound_stop();

// Pseudo-random numbers 0..32767 from one seedable sequence.
int16_t sys_rand();
void sys_srand(uint16_t seed);
// Seconds since 1 January 1970.
int64_t sys_time();

// A buffered file stream with its error and end-of-file indicators. A stream for reading
// takes its file in one read as far as it can and serves every later read from memory.
struct Stream;
// Where to open the asset file of this name: the current directory first, then wherever the
// program keeps its data files. Writes a path into buf (size bytes) and returns buf.
const char* sys_data_path(const char* name, char* buf, size_t size);
// The folders sys_data_path looks in, in its order: index 0 is the first, null past the last.
const char* sys_data_place(int index, char* buf, size_t size);
// Says on standard error that the asset file name cannot be used, and where it was looked
// for: path is the file that was opened and found damaged, or null when none could be opened.
void sys_report_asset(const char* name, const char* path);
// Where the record file of this name is kept: the current directory or the player's data
// folder, as the platform keeps it. Writes a path into buf (size bytes) and returns buf, or
// returns null, having said why on standard error, when the path would have to be cut.
const char* sys_record_path(const char* name, char* buf, size_t size);
// Whether the player's language is Russian: as LC_ALL, LC_MESSAGES or LANG says where one of
// them is set, as the system says otherwise (on Windows its display language, which sets none
// of them; elsewhere English).
bool sys_language_is_russian();
// Makes the folder the file path lies in, with the folders above it, where they are missing;
// false when one cannot be made.
bool sys_make_folders_for(const char* path);
// Opens name (relative to the current directory) with mode "rb" or "wb"; null on failure.
// Only a regular file opens: a FIFO, a device or a directory is a file that cannot be opened,
// and opening never waits for one.
Stream* sys_fopen(const char* name, const char* mode);
// A stream that reads a copy of size bytes as if they were a file's.
Stream* sys_open_bytes(const void* bytes, size_t size);
void sys_fclose(Stream* s);
// The next byte 0..255, or -1 at the end of the file (which sets the end-of-file indicator) or
// when the system refuses the read (which sets the error indicator).
int sys_getc(Stream* s);
// Two bytes, low first; 0xFFFF when either is beyond the end of the file.
uint16_t sys_getw(Stream* s);
// Reads up to count items of size bytes; returns the number of whole items read. A read cut
// short by the end of the file sets the end-of-file indicator.
size_t sys_fread(void* dst, size_t size, size_t count, Stream* s);
size_t sys_fwrite(const void* src, size_t size, size_t count, Stream* s);
bool sys_ferror(Stream* s);
bool sys_feof(Stream* s);
// Replaces the file name with the bytes as a whole, so that a crash at any moment leaves the
// old contents or the new ones. Where name is a symbolic link, the file it leads to is the one
// replaced. The bytes go to a new temporary file beside it (a name nobody can plant), created
// with the old file's permission bits, flushed to the disk and renamed over it; the folder is
// then flushed too. Temporary files left long ago by a save that was killed are removed first.
// Nothing is done, and false returned, where the old file exists but is no regular file or
// cannot be both read and written: the save must never take the place of what it could not
// read. On any failure the old file stays as it was and no temporary file is left.
bool sys_replace_file(const char* name, const void* bytes, size_t size);
// Makes the new contents of a file from what it holds: bytes (size bytes) hold the file's
// first bytes as they are now, got of them (-1 when there is no file yet); returns how many of
// bytes to write, or -1 to leave the file as it is.
using FileUpdate = long (*)(uint8_t* bytes, size_t size, long got, void* context);
// Rewrites the file name from what it holds at this moment, as sys_replace_file replaces it.
// Every rewrite of a file in a folder holds the folder's lock from reading the file to the
// rename, so two programs saving at once each build on what the other wrote. False, with the
// file as it was, where sys_replace_file would refuse it, where it cannot be read, or where
// another program holds the lock for seconds.
bool sys_update_file(const char* name, uint8_t* bytes, size_t size, FileUpdate update,
                     void* context);
// Adds the bytes at the end of the file name (made when missing) in one write, then flushes
// them to the disk: two programs appending at once each add their bytes whole, and a crash
// leaves the file as it was or with the bytes added. The bytes start a line of their own: a
// file that ends in the middle of a line gets a line break first. Held under the lock every
// save of the file holds (the bounded wait of sys_update_file), so a rewrite of the file
// (sys_rewrite_file) never loses what was added. Links and non-regular files as
// sys_replace_file has them; opening never waits. False on any failure, with the file cut back
// to where the bytes began.
bool sys_append_file(const char* name, const void* bytes, size_t size);
// Rewrites the file name under the lock sys_append_file takes: rewrite is given the file's
// bytes as they are once the lock is held and gives the new ones, which replace the file as
// sys_replace_file does; when it returns false the file is left alone. False when nothing was
// replaced (a missing file, the lock held by another program for long, a refused file).
bool sys_rewrite_file(
    const char* name,
    const std::function<bool(const std::string& bytes, std::string& out)>& rewrite);

// A piece of a file's bytes given in order; false ends what is being done with them.
using FilePiece = std::function<bool(const char* bytes, size_t size)>;
// Gives the old file's bytes to piece, from the first, each time it is called; false when the
// system refuses a read or piece ends it.
using FileReread = std::function<bool(const FilePiece& piece)>;
// Rewrites the file name as sys_rewrite_file does, for a file too large to hold: rewrite reads
// the old bytes through reread (as often as it needs) and gives the new ones to write a piece
// at a time; they go to the temporary file as they come. The new file is built without the
// lock, from the file as it was when opened; the lock is taken only to put it in place, after
// what was appended meanwhile is carried over to its end. False, with the file as it was and
// no temporary file left, where rewrite or a write fails or returns false, or where the file
// was replaced or cut meanwhile (or grown while ending in the middle of a line).
bool sys_rewrite_file_pieces(
    const char* name,
    const std::function<bool(const FileReread& reread, const FilePiece& write)>& rewrite);

// Reads the whole of the regular file name into bytes; a missing file reads as no bytes. False
// where it cannot be read: a folder, a FIFO or a device, a link that is not followed (as
// sys_replace_file follows them), a read the system refuses. Never waits for a FIFO's other end.
bool sys_read_file(const char* name, std::string& bytes);
// Reads the file as sys_read_file does, refusing what it refuses, a piece at a time, so that a
// file of any size is read in little memory: piece is given each piece of its bytes in order
// and ends the read early by returning false. opened, where given, is set to the file's size
// when it was opened (0 for a missing one), before the first piece.
bool sys_read_file_pieces(const char* name,
                          const std::function<bool(const char* bytes, size_t size)>& piece,
                          uintmax_t* opened = nullptr);
// Why the last save, append, rewrite or read that failed did so, in a few words ("another program
// holds its lock", "it is a folder", "No space left on device").
const char* sys_file_problem();
// Says on standard error, in one line, that what ("the record", "this game's journal line") was
// not kept in the file path, and why (problem, else sys_file_problem); and, where notice is
// given, shows the player that short text (UTF-8, "рекорд не сохранён") from now on, after any
// shown before.
void sys_report_not_kept(const char* what, const char* path, const char* notice = nullptr,
                         const char* problem = nullptr);
// Shows the player what kind of games these are (UTF-8, «урок 2: фыва олдж п», «тренировка»;
// "" for ordinary ones) from now on, before the notices of what was not kept.
void sys_show_games_kind(const char* utf8);
// How long a save, an append or a rewrite waits for the lock another program holds before it
// gives up: 10 seconds unless set (tests set it short).
void sys_set_lock_wait(long ms);

// Heap blocks of up to 65535 bytes; null when there is not enough memory. Each block knows
// its size, so that readers of outside data can check what a block really holds.
void* sys_alloc(uint16_t size);
void sys_free(void* block);
size_t sys_block_size(const void* block);

// A code page 866 text and a line break on standard output.
void sys_console_line(const char* cp866);
// The run-time exit: buffered output written, files closed, status returned.
[[noreturn]] void sys_exit(int status);
// The run-time abort: "Abnormal program termination" on standard error and status 3, at once.
[[noreturn]] void sys_abort();
