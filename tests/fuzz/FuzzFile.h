// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

// The fuzz input as a file of its own, for the readers that take a path: one
// file per process under $TMPDIR, rewritten for every input, removed at exit.
inline const std::string& writeInput(const std::uint8_t* data, std::size_t size) {
    struct Input {
        std::string path;
        Input() {
            const char* dir = std::getenv("TMPDIR");
            path = std::string(dir && *dir ? dir : "/tmp") + "/mp3player-fuzz-" +
                   std::to_string(::getpid()) + ".mp3";
        }
        ~Input() { ::unlink(path.c_str()); }
    };
    static const Input input;
    std::FILE* f = std::fopen(input.path.c_str(), "wb");
    if (!f) __builtin_trap();
    if (size > 0 && std::fwrite(data, 1, size, f) != size) __builtin_trap();
    std::fclose(f);
    return input.path;
}
