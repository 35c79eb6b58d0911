// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <string>

namespace engine {

// A file name is bytes, not always UTF-8. As text, each byte that is not part
// of a valid UTF-8 sequence becomes a lone surrogate, U+DC80 to U+DCFF (as
// Python's "surrogateescape"), so that the text gives back the very bytes;
// shown, such a byte reads as a replacement character. Any thread.
QString textOfPath(const char* bytes);
std::string bytesOfPath(const QString& path);

// Every fault the program reports is one line on standard error in one
// wording, "mp3player: <subject>: <reason>", the subject most often a file or
// folder, written as its name's own bytes. Any thread.
void complain(const QString& subject, const QString& reason);

// The same for what could not be done with a file and why: "<path>: <what>:
// <why>", where `why` may name the file first already (a DecodeError does);
// a file that is no MPEG audio is said as such, "<path>: not an MPEG audio
// file", whatever was to be done with it.
void complain(const QString& path, const char* what, const char* why);

// The one wording for a file that holds no MPEG audio, however it was opened.
inline constexpr char kNotMpegAudio[] = "not an MPEG audio file";

// Why a system call failed, in the words of those lines ("permission denied",
// "no such file or folder").
QString reasonOf(int errnum);

}  // namespace engine
