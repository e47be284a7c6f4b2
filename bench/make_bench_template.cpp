// Writes the benchmarks' template of a given size into a file, for the
// measurements that start the editor on it (bench/startup.py):
//   make_bench_template ITEMS PATH
#include "bench/BenchTemplate.h"
#include "model/FileError.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_bench_template ITEMS PATH\n");
        return 2;
    }
    char* end = nullptr;
    const unsigned long long items = std::strtoull(argv[1], &end, 10);
    if (end == argv[1] || *end != '\0' || items == 0) {
        std::fprintf(stderr, "make_bench_template: ITEMS must be a positive count\n");
        return 2;
    }
    const Template t = bench::BuildTemplate(static_cast<std::size_t>(items), 16);
    FileError error;
    if (!t.Save(argv[2], &error)) {
        std::fprintf(stderr, "make_bench_template: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
