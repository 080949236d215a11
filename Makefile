# For engine-testing frameworks that build with "make EXE=NAME [CXX=...]": the
# CMake Release build of the program (no tests), copied to NAME beside this file.
EXE ?= corvane
CXX ?= g++
JOBS ?= $(shell nproc)
BUILD_DIR ?= build-make

.PHONY: all clean

all:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release -DCORVANE_BUILD_TESTS=OFF \
	  -DCMAKE_CXX_COMPILER=$(CXX)
	cmake --build $(BUILD_DIR) -j$(JOBS) --target corvane
	cp $(BUILD_DIR)/corvane $(EXE)

clean:
	rm -rf $(BUILD_DIR)
