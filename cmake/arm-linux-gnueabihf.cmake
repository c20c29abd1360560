# Cross-builds for 32-bit ARM Linux (hard float) with Debian's armhf compilers and the :armhf
# libraries. The build asks for NEON, which every Cortex-A7-class handheld has, above Debian's
# own armhf baseline (ARMv7 with VFPv3-D16 and no NEON).
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(POCKETLAUNCH_CROSS_TRIPLET arm-linux-gnueabihf)
set(POCKETLAUNCH_DEBIAN_ARCHITECTURE armhf)
set(CMAKE_C_FLAGS_INIT "-march=armv7-a -mfpu=neon-vfpv4 -mfloat-abi=hard")
set(CMAKE_CXX_FLAGS_INIT "-march=armv7-a -mfpu=neon-vfpv4 -mfloat-abi=hard")
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
