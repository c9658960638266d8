# Hardening of every program built here, the portable one included: the
# stack protector, position-independent executables, read-only relocations
# resolved at load time (relro, now), and glibc's checked variants of the
# string and memory functions (_FORTIFY_SOURCE, which needs optimisation).
#
# The sanitizer and fuzz builds leave _FORTIFY_SOURCE out: the sanitizers
# check those calls themselves and expect to intercept the plain functions.
include_guard(GLOBAL)

add_compile_options(-fstack-protector-strong)
if(WIN32)
  # The Windows programs (scripts/build-windows.sh): PE has no relro; the
  # same ends are a relocatable image at a random base (high entropy) with
  # data that cannot be run.
  add_link_options(-fstack-protector-strong LINKER:--dynamicbase LINKER:--high-entropy-va LINKER:--nxcompat)
  return()
endif()
add_compile_options(-fPIE)
add_link_options(-pie LINKER:-z,relro LINKER:-z,now)
if(NOT SKARVEL_SANITIZE AND NOT SKARVEL_FUZZ)
  # -U first: some compilers define it already, and a second definition warns.
  set(optimised "$<OR:$<CONFIG:Release>,$<CONFIG:RelWithDebInfo>,$<CONFIG:MinSizeRel>>")
  add_compile_options($<${optimised}:-U_FORTIFY_SOURCE> $<${optimised}:-D_FORTIFY_SOURCE=2>)
endif()
