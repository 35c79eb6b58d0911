// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// The benchmarks' input: a 60-minute VBR MP3 without a Xing or LAME header,
// made once with sox and lame into /tmp and reused by later runs. Returns its
// path; exits with a message when sox or lame fail.
std::string sixtyMinuteVbrFile();

// CPU seconds (user and system) this process has used so far.
double processCpuSeconds();
// Seconds on a monotonic clock.
double wallSeconds();
