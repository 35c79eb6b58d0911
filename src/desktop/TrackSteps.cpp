/*
 * Finds the entry a step from the selected one by its place in the list's names, and selects it.
 */
#include "desktop/TrackSteps.h"

#include "app/Form1.h"
#include "library/FileList.h"

namespace desktop {

QString neighbourEntry(const library::FileList& list, int step) {
    const QStringList names = list.names();
    const int at = int(names.indexOf(list.FileName()));
    // A step back with nothing selected gives -1, which fails the range check.
    const int to = at < 0 ? (step > 0 ? 0 : -1) : at + step;
    return to >= 0 && to < names.size() ? names[to] : QString();
}

void goToNeighbour(app::Form1& form, int step) {
    const QString name = neighbourEntry(*form.File1, step);
    if (!name.isEmpty()) form.File1->select(name);
}

}  // namespace desktop
