// Takes libFuzzer's place in the tests: runs every input of a directory once.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>

#include "steps.h"

int main(int argc, char** argv) {
    fuzz::require(argc == 2 && !std::filesystem::is_empty(argv[1]), "no directory of inputs");
    for (const auto& entry : std::filesystem::directory_iterator(argv[1])) {
        std::cout << entry.path().filename().string() << std::endl;
        std::ifstream file(entry.path(), std::ios::binary);
        const std::vector<uint8_t> input(std::istreambuf_iterator<char>(file), {});
        fuzz::require(!input.empty(), "an input that cannot be read");
        LLVMFuzzerTestOneInput(input.data(), input.size());
    }
}
