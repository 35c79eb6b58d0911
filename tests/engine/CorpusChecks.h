// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>

#include "CorpusManifest.h"
#include "engine/tags/TagReader.h"

// What the decoder and the tag reader made of one corpus file.
struct CorpusOutcome {
    bool done = false;
    bool opened = false;
    QString error;  // DecodeError's sentence when refused
    std::int64_t length = 0, decoded = 0;
    long rate = 0;
    int channels = 0;
    QString seekProblem;  // empty when the seek landed exactly
    engine::TrackTags tags;
};

// One field of one file against what the source projects' tests expect.
// `excused`: the disagreement has a decided reason, given in `note`.
struct CorpusVerdict {
    bool stated = false, agree = false, excused = false;
    QString expected, ours, note;
};

enum class CorpusField { Length, SampleRate, Channels, Title, Artist };

CorpusVerdict checkCorpusField(CorpusField field, const CorpusManifest::Row& row,
                               const CorpusOutcome& outcome);

// Files with no audio, which must be refused.
bool mustBeRefused(const CorpusManifest::Row& row);
