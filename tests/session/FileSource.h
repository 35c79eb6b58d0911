// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFileInfo>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>

#include "FakeTrack.h"

// Real files in a real folder, played by fake decoders: each file names the
// fake track it plays ("index:7.5") in its last line, after anything that
// passes the opener's check (an MPEG frame header); anything else cannot be
// played, nor can a file that is gone. Its tags' title is the file's name.
struct FileSource {
    fake::Source fakes;

    // How often a file's opening has been tried, by the decoder that plays it
    // or the scan that measures it.
    int opensOf(const QString& path) {
        std::scoped_lock lock(mutex_);
        const auto at = opened_.find(path.toStdString());
        return at == opened_.end() ? 0 : at->second;
    }

    engine::TrackSource source() {
        engine::TrackSource faked = fakes.source();
        auto open = [this, faked](const std::string& path) -> std::unique_ptr<engine::Decoder> {
            {
                std::scoped_lock lock(mutex_);
                ++opened_[path];
            }
            std::ifstream in(path);
            if (!in) throw engine::DecodeError("no such file or folder");
            const std::string text{std::istreambuf_iterator<char>(in), {}};
            return faked.open(text.substr(text.rfind('\n') + 1));
        };
        auto tags = [](const QString& path) {
            return engine::TrackTags{QFileInfo(path).fileName(), {}, {}, {}, {}, {}};
        };
        return {open, tags};
    }

  private:
    std::mutex mutex_;
    std::map<std::string, int> opened_;
};
