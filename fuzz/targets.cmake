# The fuzz targets, fuzz/fuzz_<name>.cpp, and the libraries each links: one list for the
# libFuzzer programs (fuzz/CMakeLists.txt), their replays in the test suite (replay.cmake) and
# run_fuzzers.sh, which reads the targets' line as it stands.
set(POCKETLAUNCH_FUZZ_TARGETS tga jpeg picture_bitmap settings pack transfers)
set(POCKETLAUNCH_FUZZ_LIBRARIES_tga pocketlaunch_image)
set(POCKETLAUNCH_FUZZ_LIBRARIES_jpeg pocketlaunch_image JPEG::JPEG)
set(POCKETLAUNCH_FUZZ_LIBRARIES_picture_bitmap pocketlaunch_image JPEG::JPEG)
set(POCKETLAUNCH_FUZZ_LIBRARIES_settings pocketlaunch_settings)
set(POCKETLAUNCH_FUZZ_LIBRARIES_pack pocketlaunch_files)
set(POCKETLAUNCH_FUZZ_LIBRARIES_transfers pocketlaunch_image)
