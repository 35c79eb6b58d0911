// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/FolderScan.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>

#include "engine/LocalPath.h"
#include "library/NaturalOrder.h"

namespace library {

namespace {

struct DirCloser {
    void operator()(DIR* d) const { closedir(d); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

// The type readdir gives usually settles it without a stat. Links and unknown types are looked up
// relative to the open folder, following links, so a dangling link is refused.
bool isRegularFile(int dirFd, const dirent& entry) {
    if (entry.d_type == DT_REG) return true;
    if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return false;
    struct stat st;
    return fstatat(dirFd, entry.d_name, &st, 0) == 0 && S_ISREG(st.st_mode);
}

bool isPlainText(const QString& s) {
    return !s.contains(u'*') && !s.contains(u'?') && !s.contains(u'[');
}

}  // namespace

NameFilter::NameFilter(const QString& pattern) {
    // "*.mp3" leaves the plain suffix ".mp3"; "*.mp?" still has a wildcard after the star and goes
    // to the regular expression.
    if (pattern.startsWith(u'*') && isPlainText(pattern.mid(1))) {
        suffix_ = pattern.mid(1);
        return;
    }
    wildcard_ = QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern),
                                   QRegularExpression::CaseInsensitiveOption);
}

bool NameFilter::matches(const QString& name) const {
    if (!suffix_.isNull()) return name.endsWith(suffix_, Qt::CaseInsensitive);
    return wildcard_.match(name).hasMatch();
}

FolderListing listFolder(const QString& folder, const NameFilter& filter,
                         const std::function<bool()>& stop) {
    FolderListing out;
    if (folder.isEmpty()) {
        out.error = QStringLiteral("no folder given");
        return out;
    }
    const DirHandle dir(opendir(engine::bytesOfPath(folder).c_str()));
    if (!dir) {
        out.error = engine::reasonOf(errno);
        return out;
    }
    const int fd = dirfd(dir.get());
    for (unsigned seen = 1;; ++seen) {
        // Entries of every kind count, hidden ones too, so a folder with few matches can still be
        // stopped. With 1000 entries stop is asked at 256, 512 and 768.
        if ((seen & 255u) == 0 && stop && stop()) {
            out.stopped = true;
            return out;
        }
        // readdir returns null both at the end and on failure, and only errno tells them apart; it
        // is cleared each round because the calls below may set it.
        errno = 0;
        const dirent* entry = readdir(dir.get());
        if (!entry) break;
        if (entry->d_name[0] == '.') continue;
        const QString name = engine::textOfPath(entry->d_name);
        // The name is tested first, as the type check may cost a stat.
        if (filter.matches(name) && isRegularFile(fd, *entry)) out.names.push_back(name);
    }
    if (errno != 0) {
        out.error = engine::reasonOf(errno);
        // A listing that broke off halfway is not passed on as a whole one: an error comes with no
        // names.
        out.names.clear();
        return out;
    }
    naturalSort(out.names);
    return out;
}

}  // namespace library
