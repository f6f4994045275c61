# SPDX-License-Identifier: GPL-3.0-or-later
# Stamps the page with its build: a version made from the content of every file the page is
# made of, written into index.html (the files' addresses carry it, so a page from a new build
# never takes a file of an old one from a cache) and into the service worker (a new version is
# a new worker, which the browser takes as an update).
#
#   cmake -DWEB_DIR=DIR -DSOURCE_DIR=DIR -P stamp.cmake
set(FILES ktotam.js ktotam.wasm ktotam.data page.js page.css progress-panel.js progress.js progress.css
          manifest.webmanifest icon-32.png icon-192.png icon-512.png)
set(sums "")
foreach(name ${FILES})
  file(SHA256 ${WEB_DIR}/${name} sum)
  string(APPEND sums "${name} ${sum}\n")
endforeach()
foreach(name index.html service-worker.js)
  file(SHA256 ${SOURCE_DIR}/${name} sum)
  string(APPEND sums "${name} ${sum}\n")
endforeach()
string(SHA256 build "${sums}")
string(SUBSTRING ${build} 0 16 KTOTAM_BUILD)
configure_file(${SOURCE_DIR}/index.html ${WEB_DIR}/index.html @ONLY)
configure_file(${SOURCE_DIR}/service-worker.js ${WEB_DIR}/service-worker.js @ONLY)
