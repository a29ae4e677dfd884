# Copies the webview library into the program's folder only when its checksum is the pinned one:
#   cmake -DSOURCE=<dll> -DLICENSE=<file> -DSHA256=<hex> -DDEST=<folder> -P check_webview_dll.cmake
file(SHA256 "${SOURCE}" actual)
if(NOT actual STREQUAL SHA256)
  message(FATAL_ERROR "${SOURCE} has SHA-256 ${actual}, not the pinned ${SHA256}: refusing to "
                      "ship it (run scripts/fetch-webview to fetch the pinned one)")
endif()
file(COPY_FILE "${SOURCE}" "${DEST}/libwebview.dll" ONLY_IF_DIFFERENT)
file(COPY_FILE "${LICENSE}" "${DEST}/libwebview-LICENSE.txt" ONLY_IF_DIFFERENT)
