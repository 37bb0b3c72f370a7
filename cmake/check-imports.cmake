# Fails unless every DLL that the given binaries import is a Windows system DLL.
#   cmake -DOBJDUMP=... -DFILES="a;b" -P check-imports.cmake
set(system_dlls
  advapi32 bcrypt comctl32 comdlg32 crypt32 d2d1 d3d11 dwmapi dwrite dxgi gdi32 gdiplus imm32 kernel32
  msimg32 msvcrt ntdll ole32 oleaut32 opengl32 rpcrt4 secur32 setupapi shell32 shlwapi user32 userenv
  uxtheme version winhttp wininet winmm ws2_32 wsock32 dinput8 hid)

set(failed FALSE)
foreach(file IN LISTS FILES)
  if(NOT EXISTS "${file}")
    message(SEND_ERROR "missing binary: ${file}")
    set(failed TRUE)
    continue()
  endif()
  execute_process(COMMAND "${OBJDUMP}" -p "${file}" OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(SEND_ERROR "objdump failed on ${file}")
    set(failed TRUE)
    continue()
  endif()
  string(REGEX MATCHALL "DLL Name: [^\r\n]+" names "${dump}")
  foreach(line IN LISTS names)
    string(REGEX REPLACE "DLL Name: ([^.]+)\\.[dD][lL][lL]" "\\1" dll "${line}")
    string(TOLOWER "${dll}" dll)
    if(NOT dll IN_LIST system_dlls)
      message(SEND_ERROR "${file} imports a non-system DLL: ${line}")
      set(failed TRUE)
    endif()
  endforeach()
  message(STATUS "${file}: imports only system DLLs")
endforeach()
if(failed)
  message(FATAL_ERROR "import check failed")
endif()
