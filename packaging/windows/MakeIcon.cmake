# Writes the Windows icon file of the application from its two XPM pictures:
#   cmake -DXPM32=... -DXPM16=... -DOUT=talver.ico -DWORK=dir -P MakeIcon.cmake
# With netpbm: each picture becomes a pixmap and its mask of the "None" colour,
# and ppmtowinicon joins both sizes into one .ico of 16-colour images (4 bits a
# pixel, an AND mask for the transparent pixels), the 32 x 32 image first.
foreach(tool xpmtoppm ppmtowinicon)
  find_program(${tool}_program ${tool} REQUIRED)
endforeach()
file(MAKE_DIRECTORY "${WORK}")
set(images)
foreach(size 32 16)
  # xpmtoppm reads the declaration as the X library writes it, without "const".
  file(READ "${XPM${size}}" xpm)
  string(REPLACE "static const char" "static char" xpm "${xpm}")
  file(WRITE "${WORK}/icon${size}.xpm" "${xpm}")
  execute_process(
    COMMAND ${xpmtoppm_program} --alphaout=${WORK}/icon${size}-mask.pgm ${WORK}/icon${size}.xpm
    OUTPUT_FILE "${WORK}/icon${size}.ppm"
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "xpmtoppm could not read ${XPM${size}}")
  endif()
  list(APPEND images "${WORK}/icon${size}.ppm" "${WORK}/icon${size}-mask.pgm")
endforeach()
execute_process(COMMAND ${ppmtowinicon_program} -andpgms ${images} OUTPUT_FILE "${OUT}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "ppmtowinicon could not write ${OUT}")
endif()
