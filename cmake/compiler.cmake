# Language, warning and sanitizer settings of every target.

set(CMAKE_C_STANDARD 99)
set(CMAKE_C_EXTENSIONS OFF)
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

# Windows finds a DLL beside the program that needs it.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/bin")
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/lib")

if(MINGW)
  # Applications load "QXSDKWrapper.dll", whichever compiler made it.
  set(CMAKE_SHARED_LIBRARY_PREFIX "")
  # Unoptimised template code outgrows the 65535 sections of a plain object file.
  add_compile_options(-Wa,-mbig-obj)
endif()

if(MSVC)
  add_compile_options(/W4 /bigobj /utf-8 $<$<BOOL:${QX_WARNINGS_AS_ERRORS}>:/WX>)
  add_compile_definitions(_CRT_SECURE_NO_WARNINGS)
else()
  # Records are zero-filled by leaving members out of their initialisers.
  add_compile_options(-Wall -Wextra -Wpedantic -Wconversion -Wno-sign-conversion
                      -Wno-missing-field-initializers
                      $<$<BOOL:${QX_WARNINGS_AS_ERRORS}>:-Werror>)
endif()

if(QX_SANITIZERS)
  add_compile_options(-fsanitize=${QX_SANITIZERS} -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_compile_definitions(_GLIBCXX_ASSERTIONS)
  add_link_options(-fsanitize=${QX_SANITIZERS})
endif()
