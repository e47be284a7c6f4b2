# Installs the build into a fresh prefix and checks what a desktop needs to open
# a template by double-click: the program, its entry, its icons, the MIME type;
# and what else a user finds: manual pages, completion, the AppStream metainfo,
# the ODT and PDF writer of talver-tool in its private folder.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

set(paths bin/talver bin/talver-tool lib/talver/talver-export share/applications/talver.desktop share/mime/packages/talver.xml
          share/man/man1/talver.1.gz share/man/man1/talver-tool.1.gz
          share/man/ru/man1/talver.1.gz share/man/ru/man1/talver-tool.1.gz
          share/bash-completion/completions/talver-tool share/metainfo/ru.provelmora.talver.metainfo.xml
          share/doc/talver/copyright share/doc/talver/changelog.Debian.gz)
foreach(size 16 22 24 32 48 64 128 256)
  list(APPEND paths share/icons/hicolor/${size}x${size}/apps/talver.png
       share/icons/hicolor/${size}x${size}/mimetypes/application-x-talver-template.png)
endforeach()
foreach(path ${paths})
  if(NOT EXISTS "${PREFIX}/${path}")
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endforeach()

file(READ "${PREFIX}/share/applications/talver.desktop" entry)
foreach(line "Name=Тальвер - создать" "Exec=talver %f" "Icon=talver" "Categories=Office;"
             "MimeType=application/x-talver-template;")
  string(FIND "${entry}" "${line}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "desktop entry lacks '${line}'")
  endif()
endforeach()

file(READ "${PREFIX}/share/mime/packages/talver.xml" mime)
foreach(text "type=\"application/x-talver-template\"" "<glob pattern=\"*.tlv\"/>")
  string(FIND "${mime}" "${text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "MIME type lacks ${text}")
  endif()
endforeach()

file(READ "${PREFIX}/share/icons/hicolor/32x32/apps/talver.png" png LIMIT 24 HEX)
# PNG signature, then the IHDR chunk with a width and height of 32.
if(NOT png MATCHES "^89504e470d0a1a0a0000000d4948445200000020")
  message(FATAL_ERROR "the 32x32 icon is no 32-pixel-wide PNG: ${png}")
endif()
