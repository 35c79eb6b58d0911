// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <unistd.h>

#include <QAccessible>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "FakePlayer.h"
#include "LibraryFixture.h"
#include "StderrCapture.h"
#include "app/Form1.h"
#include "engine/LocalPath.h"
#include "library/FileList.h"

// The track list in its window, against a fake player.
class TestFileList : public QObject {
    Q_OBJECT
  private slots:
    // Qt Test calls initTestCase once, then init and cleanup around each test, and again for each
    // row that a _data function supplies, so no window outlives its row.
    void initTestCase();
    void init();
    void cleanup();

    void listing_data();
    void listing();
    void followsAdditionsAndRemovals();
    void refreshKeepsSelectionWithoutClick();
    void folderGoneWhileShown_data();
    void folderGoneWhileShown();
    void aNameThatIsNotUtf8IsListedAndPlayable();
    void newerPathSupersedes();
    void emptyPathListsNothing();
    void unreadableFolder_data();
    void unreadableFolder();
    void clickJoinsFolderAndName_data();
    void clickJoinsFolderAndName();
    void mouseSelectionStartsTrack();
    void arrowKeysStartEachTrackPassed();
    void selectionFollowsTheSoundToTheEnd();
    void startFolderIsTheMusicFolder_data();
    void startFolderIsTheMusicFolder();
    void screenReadersSeeEntries();
    void look();

  private:
    // Shows folder in the list and waits until it is listed.
    void list(const QString& folder);

    // Stands in for the home folder in all tests but the one that sets its own, which has to point
    // HOME back here.
    QTemporaryDir home_;
    std::unique_ptr<app::Form1> form_;
    // Owned by form_, so it is valid only from init until form_ is reset.
    FakePlayer* player_ = nullptr;
};

void TestFileList::initTestCase() {
    QVERIFY(home_.isValid());
    // Must come before the first window is built, as the window picks its start folder from the
    // environment while it is constructed.
    useHome(home_.path());
    app::SkinTimer::setManualPacing(true);
}

void TestFileList::init() {
    auto fake = std::make_unique<FakePlayer>();
    // Taken before the move, since the window owns the fake from then on and the tests still need
    // to read its calls and emit its signals.
    player_ = fake.get();
    form_ = std::make_unique<app::Form1>(std::move(fake));
    form_->File1->setVisible(true);
}

void TestFileList::cleanup() {
    form_.reset();
}

void TestFileList::list(const QString& folder) {
    // The spy must exist before setPath. wait() returns true only for a signal that arrives while
    // it runs, so this relies on the listing being applied from the event loop and not inside
    // setPath. A failure here leaves this helper, not the calling test.
    QSignalSpy applied(form_->File1, &library::FileList::listingApplied);
    form_->File1->setPath(folder);
    QVERIFY(applied.wait());
}

void TestFileList::listing_data() {
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("any case of the extension")
        << QStringList{"a.mp3", "B.MP3", "c.Mp3", "d.mp3x", "e.mp", "f.MP3.txt", "g.wav"}
        << QStringList{"a.mp3", "B.MP3", "c.Mp3"};
    // Runs of digits compare as numbers and letters without case: 9 comes before 10 although Track
    // and track differ. 02 and 2 are equal in value, and the one with the leading zero goes first.
    QTest::newRow("numbers by value")
        << QStringList{"10.mp3", "2.mp3", "1.mp3", "02.mp3", "track 10.mp3", "Track 9.mp3"}
        << QStringList{"1.mp3", "02.mp3", "2.mp3", "10.mp3", "Track 9.mp3", "track 10.mp3"};
    QTest::newRow("case does not group") << QStringList{"b.mp3", "C.mp3", "a2.mp3", "A.mp3"}
                                         << QStringList{"A.mp3", "a2.mp3", "b.mp3", "C.mp3"};
    // A link counts by its own name and by what it leads to: link.mp3 is listed though its target
    // ends in .bin, while the link to nothing and the folder named like a track are not.
    QTest::newRow("files only") << QStringList{"folder.mp3/", "target.bin", "link.mp3->target.bin",
                                               "broken.mp3->none", "y.mp3"}
                                << QStringList{"link.mp3", "y.mp3"};
    // The name .mp3 is nothing but an extension and also starts with a dot, so it is hidden too.
    QTest::newRow("hidden files left out")
        << QStringList{".hidden.mp3", ".mp3", "shown.mp3"} << QStringList{"shown.mp3"};
    QTest::newRow("spaces and Cyrillic")
        << QStringList{"Песня 10.mp3", "My Song.mp3", "Б.MP3", "Песня 2.mp3", "а.mp3"}
        << QStringList{"My Song.mp3", "а.mp3", "Б.MP3", "Песня 2.mp3", "Песня 10.mp3"};
    // An empty result has to be announced as well, or list() would time out on this row.
    QTest::newRow("no tracks") << QStringList{"notes.txt"} << QStringList{};
}

void TestFileList::listing() {
    QFETCH(QStringList, entries);
    QFETCH(QStringList, listed);
    FolderFixture folder;
    folder.make(entries);
    list(folder.path());
    QCOMPARE(form_->File1->names(), listed);
}

void TestFileList::followsAdditionsAndRemovals() {
    FolderFixture folder;
    folder.make({"a.mp3", "c.mp3"});
    list(folder.path());
    // The path is not set again, so the new names can only come from the list watching its folder.
    // QTRY_COMPARE keeps the event loop running until they show up.
    folder.make({"b.mp3", "d.txt", "10.mp3"});
    QTRY_COMPARE(form_->File1->names(), (QStringList{"10.mp3", "a.mp3", "b.mp3", "c.mp3"}));
    folder.remove("a.mp3");
    folder.remove("10.mp3");
    QTRY_COMPARE(form_->File1->names(), (QStringList{"b.mp3", "c.mp3"}));
}

void TestFileList::refreshKeepsSelectionWithoutClick() {
    FolderFixture folder;
    folder.make({"b.mp3", "d.mp3"});
    list(folder.path());
    QSignalSpy clicks(form_->File1, &library::FileList::Click);
    QVERIFY(form_->File1->select("d.mp3"));
    // Compared without waiting: select emits Click before it returns.
    QCOMPARE(clicks.count(), 1);
    // Rows come in before and after the selected one, and one before it goes.
    folder.make({"a.mp3", "c.mp3", "e.mp3"});
    // Waiting for all five names first makes the removal below a refresh of its own.
    QTRY_COMPARE(form_->File1->names().size(), 5);
    folder.remove("b.mp3");
    QTRY_COMPARE(form_->File1->names(), (QStringList{"a.mp3", "c.mp3", "d.mp3", "e.mp3"}));
    QCOMPARE(form_->File1->FileName(), QStringLiteral("d.mp3"));
    // The row follows the name: d.mp3 was row 1 of two, becomes row 3 when a, c and e join, and
    // row 2 once b is gone.
    QCOMPARE(form_->File1->currentIndex().row(), 2);
    // The selected file itself goes: nothing is selected, nothing starts.
    folder.remove("d.mp3");
    QTRY_COMPARE(form_->File1->names().size(), 3);
    QCOMPARE(form_->File1->FileName(), QString());
    QCOMPARE(clicks.count(), 1);
    // One start is two calls, TrackFile and then Play, so a size of 2 proves that no refresh
    // started anything.
    QCOMPARE(player_->calls.size(), 2);  // the one start, from the selection
}

void TestFileList::folderGoneWhileShown_data() {
    QTest::addColumn<bool>("renamed");  // else removed
    QTest::newRow("removed") << false;
    QTest::newRow("renamed away") << true;
}

// Removed or renamed away, the same: the list empties with one line, and a
// folder of that path coming back is listed.
void TestFileList::folderGoneWhileShown() {
    QFETCH(bool, renamed);
    FolderFixture parent;
    // Entries are made in order and mkdir creates no parents, so a folder has to stand before the
    // files in it.
    parent.make({"gone/", "gone/a.mp3"});
    const QString gone = parent.file(QStringLiteral("gone"));
    list(gone);
    QCOMPARE(form_->File1->names(), QStringList{"a.mp3"});
    // Started after the first listing, so the text holds only what the disappearance and the steps
    // after it print.
    StderrCapture err;
    if (renamed)
        QVERIFY(QDir(parent.path()).rename("gone", "elsewhere"));
    else
        QVERIFY(QDir(gone).removeRecursively());
    QTRY_COMPARE(form_->File1->names(), QStringList{});
    QTRY_COMPARE(err.text(), "mp3player: " + gone + ": no such file or folder\n");
    QCOMPARE(form_->File1->FileName(), QString());
    // A sibling coming, or a change in the renamed folder, is no news; a
    // folder of that path coming back is listed.
    parent.make({"beside/"});
    // Only the renamed row still has this folder. Its new file must not appear in the list, which
    // follows the path and not the folder that moved.
    if (renamed) parent.make({"elsewhere/b.mp3"});
    parent.make({"gone/", "gone/b.mp3"});
    QTRY_COMPARE(form_->File1->names(), QStringList{"b.mp3"});
    // Shows that the returned folder is watched again, and not just listed once.
    parent.make({"gone/c.mp3"});
    QTRY_COMPARE(form_->File1->names(), (QStringList{"b.mp3", "c.mp3"}));
    // Once back, a rename away is seen again.
    QVERIFY(QDir(parent.path()).rename("gone", "again"));
    QTRY_COMPARE(form_->File1->names(), QStringList{});
    // One line for each disappearance: the sibling, the change in the renamed folder and the
    // return itself have printed nothing.
    QCOMPARE(err.text().count(u'\n'), 2);
}

// Listed by its bytes, so the path handed to the player names the very file.
void TestFileList::aNameThatIsNotUtf8IsListedAndPlayable() {
    FolderFixture folder;
    const QByteArray bytes = QFile::encodeName(folder.path()) + "/bad\xff\xfename.mp3";
    // Made with the system call because the bytes FF FE are not valid UTF-8, and the file must
    // carry exactly these bytes for the comparison below.
    const int fd = ::open(bytes.constData(), O_WRONLY | O_CREAT, 0600);
    QVERIFY(fd >= 0);
    ::close(fd);
    list(folder.path());
    // A click takes the folder from this text field and not from the list's own path, so both have
    // to be set.
    form_->ПУТЬ->setText(folder.path());
    QCOMPARE(form_->File1->names().size(), 1);
    player_->calls.clear();
    QVERIFY(form_->File1->select(form_->File1->names()[0]));
    QCOMPARE(player_->calls.size(), 2);
    // Cuts the call's name off the record, leaving the path as the player received it; turned back
    // into bytes, it must equal the name on disk.
    const QString path = player_->calls[0].mid(QStringLiteral("TrackFile ").size());
    QCOMPARE(QByteArray::fromStdString(engine::bytesOfPath(path)), bytes);
    QCOMPARE(::unlink(bytes.constData()), 0);  // a name QTemporaryDir cannot spell
}

void TestFileList::newerPathSupersedes() {
    FolderFixture first, second;
    QStringList many;
    // With this many names the first listing has real work to do when the second path arrives.
    for (int i = 0; i < 3000; ++i) many << QStringLiteral("%1.mp3").arg(i);
    first.make(many);
    second.make({"only.mp3"});
    QSignalSpy applied(form_->File1, &library::FileList::listingApplied);
    form_->File1->setPath(first.path());
    form_->File1->setPath(second.path());
    // No event loop runs between the two setPath calls, so the first signal seen here has to
    // belong to the second folder. A result from the first one would show 3000 names instead of
    // one.
    QVERIFY(applied.wait());
    QCOMPARE(form_->File1->names(), QStringList{"only.mp3"});
    QCOMPARE(form_->File1->Path(), second.path());
}

void TestFileList::emptyPathListsNothing() {
    FolderFixture folder;
    folder.make({"a.mp3"});
    list(folder.path());
    form_->File1->setPath(QString());
    // Checked without waiting: the empty path clears the list inside setPath itself.
    QCOMPARE(form_->File1->names(), QStringList{});
    // Nothing arrives later for the empty text: the next folder's listing is
    // the first one applied.
    FolderFixture next;
    next.make({"n.mp3"});
    // list() returns at the first signal, so a late one for the empty path would end the wait
    // early and the names below would not match.
    list(next.path());
    QCOMPARE(form_->File1->names(), QStringList{"n.mp3"});
}

void TestFileList::unreadableFolder_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("reason");
    // An empty entry creates nothing, so the target stays a path that does not exist. A trailing
    // slash marks the folder that loses its permissions.
    QTest::newRow("missing") << QString() << "no such file or folder";
    QTest::newRow("a file") << "file.mp3"
                            << "not a folder";
    QTest::newRow("no permission") << "locked/"
                                   << "permission denied";
}

void TestFileList::unreadableFolder() {
    QFETCH(QString, entry);
    QFETCH(QString, reason);
    FolderFixture good, bad;
    good.make({"a.mp3"});
    list(good.path());
    QString target = bad.file(QStringLiteral("missing"));
    if (!entry.isEmpty()) {
        bad.make({entry});
        target = bad.file(entry.endsWith(u'/') ? entry.chopped(1) : entry);
    }
    if (entry.endsWith(u'/')) {
        if (geteuid() == 0) QSKIP("root reads every folder");
        // Done after the folder is made and before it is listed.
        QVERIFY(QFile::setPermissions(target, {}));
    }
    StderrCapture err;
    // A folder that cannot be read still ends in listingApplied, with no names, so the same helper
    // serves here.
    list(target);
    QCOMPARE(form_->File1->names(), QStringList{});
    QCOMPARE(err.text(), QStringLiteral("mp3player: %1: %2\n").arg(target, reason));
    // Gives the owner access again so that the temporary folder can be removed. For the missing
    // target the call fails, and its result is not looked at.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TestFileList::clickJoinsFolderAndName_data() {
    QTest::addColumn<QString>("field");  // "%1" stands for the folder
    QTest::addColumn<QString>("joined");
    QTest::newRow("plain folder") << "%1"
                                  << "%1/a b.mp3";
    // The slash is added whatever the field ends with: for /tmp/x/ the player gets /tmp/x//a
    // b.mp3, and an empty field gives a path at the root.
    QTest::newRow("trailing slash kept") << "%1/"
                                         << "%1//a b.mp3";
    QTest::newRow("empty field") << ""
                                 << "/a b.mp3";
}

void TestFileList::clickJoinsFolderAndName() {
    QFETCH(QString, field);
    QFETCH(QString, joined);
    FolderFixture folder;
    folder.make({"a b.mp3"});
    list(folder.path());
    // Differs from the folder being listed in two of the rows, which shows that the joined path is
    // built from the field's text as it stands.
    form_->ПУТЬ->setText(field.arg(folder.path()));
    player_->calls.clear();
    QVERIFY(form_->File1->select("a b.mp3"));
    QCOMPARE(player_->calls,
             (QStringList{"TrackFile " + joined.arg(folder.path()), QStringLiteral("Play")}));
}

void TestFileList::mouseSelectionStartsTrack() {
    FolderFixture folder;
    folder.make({"a.mp3", "b.mp3", "c.mp3"});
    form_->ПУТЬ->setText(folder.path());
    list(folder.path());
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    // Hides the member function list from here on, so the folder has to be listed above this line.
    library::FileList* list = form_->File1;
    // The click goes to the window and not to the list, so the centre of row 1, b.mp3, is
    // converted from viewport to window coordinates.
    const QPoint at =
        list->viewport()->mapTo(form_.get(), list->visualRect(list->model()->index(1, 0)).center());
    QSignalSpy clicks(list, &library::FileList::Click);
    QTest::mouseClick(form_->windowHandle(), Qt::LeftButton, {}, at);
    QTest::mouseClick(form_->windowHandle(), Qt::LeftButton, {}, at);  // the same entry again
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(player_->calls, (QStringList{"TrackFile " + folder.path() + "/b.mp3", "Play"}));
}

void TestFileList::arrowKeysStartEachTrackPassed() {
    FolderFixture folder;
    folder.make({"1.mp3", "2.mp3", "10.mp3"});
    form_->ПУТЬ->setText(folder.path());
    list(folder.path());
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    form_->activateWindow();
    form_->File1->setFocus();
    // Activation and focus arrive through the event loop; keys sent to the window earlier could
    // miss the list.
    QTRY_VERIFY(form_->File1->hasFocus());
    player_->calls.clear();
    QTest::keyClick(form_->windowHandle(), Qt::Key_Down);  // from no selection: the first
    QTest::keyClick(form_->windowHandle(), Qt::Key_Down);
    QTest::keyClick(form_->windowHandle(), Qt::Key_Down);
    QTest::keyClick(form_->windowHandle(), Qt::Key_Down);  // at the end: no change, no start
    QTest::keyClick(form_->windowHandle(), Qt::Key_Up);
    const QString dir = folder.path();
    // Five keys but four starts: three times down passes 1, 2 and 10, the fourth changes nothing,
    // and up goes back to 2.
    const QStringList started = {"1.mp3", "2.mp3", "10.mp3", "2.mp3"};
    QStringList expected;
    for (const QString& name : started) expected << "TrackFile " + dir + "/" + name << "Play";
    QCOMPARE(player_->calls, expected);
}

// The entry after the playing one is handed on; the selection follows the
// sound without starting it again, and the end rests as after Stop.
void TestFileList::selectionFollowsTheSoundToTheEnd() {
    FolderFixture folder;
    folder.make({"1.mp3", "2.mp3", "10.mp3"});
    const QString dir = folder.path();
    form_->ПУТЬ->setText(dir);
    list(dir);
    player_->calls.clear();
    QVERIFY(form_->File1->select("1.mp3"));
    QCOMPARE(player_->nexts.last(), dir + "/2.mp3");
    // Emitted by hand in place of a player that has moved on by itself. The list must select the
    // entry and hand on the next one without adding to calls.
    emit player_->TrackAdvanced(dir + "/2.mp3");
    QCOMPARE(form_->File1->FileName(), "2.mp3");
    QCOMPARE(player_->nexts.last(), dir + "/10.mp3");
    emit player_->TrackAdvanced(dir + "/10.mp3");
    QCOMPARE(form_->File1->FileName(), "10.mp3");
    QCOMPARE(player_->nexts.last(), QString());  // the last entry: nothing follows
    QCOMPARE(player_->calls, (QStringList{"TrackFile " + dir + "/1.mp3", "Play"}));
    // Moved away from its resting place first, so that finding it at 76 after TrackEnded proves it
    // was put back.
    form_->TransImg16->setLeft(150);
    emit player_->TrackEnded();
    QCOMPARE(form_->TransImg16->Left(), 76.0f);
    QCOMPARE(form_->File1->FileName(), "10.mp3");
    // A refresh hands on what follows the selection again.
    folder.make({"11.mp3"});
    // 11.mp3 sorts after the selected 10.mp3, so the last entry now has a follower, and the player
    // must hear of it without a new start.
    QTRY_COMPARE(player_->nexts.last(), dir + "/11.mp3");
    QCOMPARE(player_->calls.size(), 2);
}

void TestFileList::startFolderIsTheMusicFolder_data() {
    QTest::addColumn<bool>("hasMusicFolder");
    QTest::newRow("music folder") << true;
    QTest::newRow("home folder when there is none") << false;
}

void TestFileList::startFolderIsTheMusicFolder() {
    QFETCH(bool, hasMusicFolder);
    // The window from init has already used the shared home, so it is dropped before HOME changes
    // and a new one is built below.
    form_.reset();
    FolderFixture home;
    useHome(home.path());
    const QString expected = home.path() + (hasMusicFolder ? "/Music/" : "/");
    // top.mp3 exists in both rows: where there is a music folder, its absence from the list shows
    // that the home folder was not the one listed.
    home.make({hasMusicFolder ? "Music/" : "other/", "top.mp3"});
    if (hasMusicFolder) home.make({"Music/in music.mp3"});
    // Called by hand, as the framework's own call came before HOME was changed.
    init();
    QCOMPARE(form_->ПУТЬ->Text(), expected);
    QCOMPARE(form_->File1->Path(), expected);
    QTRY_COMPARE(form_->File1->names(), QStringList{hasMusicFolder ? "in music.mp3" : "top.mp3"});
    useHome(home_.path());
}

void TestFileList::screenReadersSeeEntries() {
    FolderFixture folder;
    folder.make({"a.mp3", "b.mp3"});
    list(folder.path());
    QVERIFY(form_->File1->select("b.mp3"));
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(form_->File1);
    QVERIFY(iface);
    QCOMPARE(iface->role(), QAccessible::List);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Tracks"));
    QCOMPARE(iface->childCount(), 2);
    QCOMPARE(iface->child(1)->text(QAccessible::Name), QStringLiteral("b.mp3"));
    QVERIFY(iface->child(1)->state().selected);
    QVERIFY(!iface->child(0)->state().selected);
}

// Green names on black; the selected entry is a green bar with black text.
void TestFileList::look() {
    FolderFixture folder;
    folder.make({"a.mp3", "b.mp3"});
    list(folder.path());
    QVERIFY(form_->File1->select("b.mp3"));
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    library::FileList* list = form_->File1;
    const QImage picture = list->viewport()->grab().toImage();
    // The set of colours in a row, with the alpha byte masked off. Row rectangles index the
    // picture directly, which fits a device pixel ratio of 1.
    const auto colours = [&](int row) {
        QSet<QRgb> seen;
        const QRect r = list->visualRect(list->model()->index(row, 0));
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) seen.insert(picture.pixel(x, y) & 0xFFFFFF);
        return seen;
    };
    const QSet<QRgb> plain{0x000000, 0x00FF00}, selected = colours(1);
    // Exactly two colours in each row means that the text is drawn without smoothed edges. The
    // sets are equal for both rows, so the single pixel below tells which colour is the
    // background.
    QCOMPARE(colours(0), plain);
    QCOMPARE(selected, plain);
    const QRect bar = list->visualRect(list->model()->index(1, 0));
    // Near the right end of the row, beyond the short name, only the bar is left.
    QCOMPARE(picture.pixel(bar.right() - 1, bar.center().y()) & 0xFFFFFF, 0x00FF00u);
    const QRect empty = list->visualRect(list->model()->index(0, 0)).translated(0, 40);
    QCOMPARE(picture.pixel(empty.center()) & 0xFFFFFF, 0x000000u);
}

// Supplies main with a QApplication, which the widgets need.
QTEST_MAIN(TestFileList)
#include "tst_file_list.moc"
