# Writes the page's service worker (sw.js) from its template: the list of every file of the page and
# a version made from their contents, so that a new build replaces the cached one.
#   cmake -DPAGE=folder -DTEMPLATE=worker.js -P make_worker.cmake
file(GLOB_RECURSE files RELATIVE ${PAGE} ${PAGE}/*)
list(REMOVE_ITEM files sw.js)
list(SORT files)
set(hashes "")
set(list "    './',\n")
foreach(file ${files})
  file(SHA256 ${PAGE}/${file} hash)
  string(APPEND hashes ${hash})
  string(APPEND list "    './${file}',\n")
endforeach()
string(SHA256 version "${hashes}")
string(SUBSTRING ${version} 0 16 version)
file(READ ${TEMPLATE} worker)
string(REPLACE "@FILES@" "${list}" worker "${worker}")
string(REPLACE "@VERSION@" "${version}" worker "${worker}")
file(WRITE ${PAGE}/sw.js "${worker}")
