// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <memory>

#include "FakePlayer.h"
#include "LibraryFixture.h"
#include "app/Form1.h"
#include "library/FileList.h"

// The folder button and its dialog.
class TestFolderChooser : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void init();
    void cleanup();

    void releaseWithAnyButtonChoosesFolder_data();
    void releaseWithAnyButtonChoosesFolder();
    void cancelChangesNothing();
    void realDialog();

  private:
    // Presses and releases button on the folder button, through the window.
    void clickFolderButton(Qt::MouseButton button);

    // Declared before form_, so it is destroyed after the window.
    QTemporaryDir home_;
    std::unique_ptr<app::Form1> form_;
};

void TestFolderChooser::initTestCase() {
    QVERIFY(home_.isValid());
    useHome(home_.path());
    app::SkinTimer::setManualPacing(true);
}

void TestFolderChooser::init() {
    // The fake goes straight to the window without a pointer kept, as no test here reads its
    // calls.
    form_ = std::make_unique<app::Form1>(std::make_unique<FakePlayer>());
    form_->File1->setVisible(true);
    form_->TransImg7->setTop(30);  // out from behind the title bar
    form_->show();
    // Mouse events are sent to the window's handle, so it has to be on screen first.
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
}

void TestFolderChooser::cleanup() {
    form_.reset();
}

void TestFolderChooser::clickFolderButton(Qt::MouseButton button) {
    // Window coordinates. The point lies on the button only because init moved it down to 30.
    const QPoint at(214, 36);
    QTest::mousePress(form_->windowHandle(), button, {}, at);
    QTest::mouseRelease(form_->windowHandle(), button, {}, at);
}

void TestFolderChooser::releaseWithAnyButtonChoosesFolder_data() {
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::newRow("left") << Qt::LeftButton;
    QTest::newRow("right") << Qt::RightButton;
    QTest::newRow("middle") << Qt::MiddleButton;
}

void TestFolderChooser::releaseWithAnyButtonChoosesFolder() {
    QFETCH(Qt::MouseButton, button);
    FolderFixture folder;
    folder.make({"one.mp3", "two.mp3"});
    int asked = 0;
    bool modalWhileAsked = false;
    // Runs in place of the dialog and captures locals by reference, so it must not be called once
    // the test has returned. modalOpen is read inside it because it is true only while the choice
    // is being made.
    form_->ChooseFolderHook = [&] {
        ++asked;
        modalWhileAsked = form_->modalOpen();
        return folder.path();
    };
    clickFolderButton(button);
    // The release runs the hook and sets both paths before it returns, so these are plain
    // comparisons; only the names arrive later and are waited for.
    QCOMPARE(asked, 1);
    QVERIFY(modalWhileAsked);
    QVERIFY(!form_->modalOpen());
    QCOMPARE(form_->ПУТЬ->Text(), folder.path());
    QCOMPARE(form_->File1->Path(), folder.path());
    QTRY_COMPARE(form_->File1->names(), (QStringList{"one.mp3", "two.mp3"}));
}

// A cancel (or a choice without a file-system path) gives the empty text.
void TestFolderChooser::cancelChangesNothing() {
    FolderFixture folder;
    folder.make({"one.mp3", "two.mp3"});
    // A real choice first, so that the cancel has a path, a listing and a selection it could
    // disturb.
    form_->ChooseFolderHook = [&] { return folder.path(); };
    clickFolderButton(Qt::LeftButton);
    QTRY_COMPARE(form_->File1->names(), (QStringList{"one.mp3", "two.mp3"}));
    QVERIFY(form_->File1->select("two.mp3"));
    // Both spies start after the selection, so they count only what the cancel causes.
    QSignalSpy clicks(form_->File1, &library::FileList::Click);
    QSignalSpy listings(form_->File1, &library::FileList::listingApplied);
    form_->ChooseFolderHook = [] { return QString(); };
    clickFolderButton(Qt::LeftButton);
    QCOMPARE(form_->ПУТЬ->Text(), folder.path());
    QCOMPARE(form_->File1->Path(), folder.path());
    // wait gives false when nothing arrives within 200 ms, and it also leaves a stray listing time
    // to show before the names are compared.
    QVERIFY(!listings.wait(200));  // not listed again, nor emptied
    QCOMPARE(form_->File1->names(), (QStringList{"one.mp3", "two.mp3"}));
    QCOMPARE(form_->File1->FileName(), QStringLiteral("two.mp3"));
    QCOMPARE(clicks.size(), 0);
}

// Qt's own dialog, found among the top-level widgets while it runs.
void TestFolderChooser::realDialog() {
    FolderFixture folder;
    folder.make({"chosen/", "chosen/track.mp3"});
    const QString chosen = folder.file(QStringLiteral("chosen"));
    // The trailing slash is deliberate input: the dialog must open at the same folder, and
    // absolutePath reports it without the slash.
    form_->ПУТЬ->setText(folder.path() + "/");
    QString title, openedAt;
    bool modal = false;
    QWidget* owner = nullptr;
    QTimer poll;
    // The click below does not return while the dialog is open, so all that concerns the dialog
    // happens in this timer, which the dialog's own event loop keeps firing.
    connect(&poll, &QTimer::timeout, this, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            if (!dialog || !dialog->isVisible()) continue;
            // Stopped before accept, so the dialog is handled once.
            poll.stop();
            title = dialog->windowTitle();
            modal = dialog->isModal() && dialog->windowModality() != Qt::NonModal;
            owner = dialog->parentWidget();
            openedAt = dialog->directory().absolutePath();
            // The object name of the name field in Qt's own dialog; a native dialog has no such
            // child.
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (name) name->setText(chosen);
            // accept is protected in QFileDialog but public in QDialog. It is virtual, so the call
            // through the base still runs the file dialog's version, which reads the name field.
            static_cast<QDialog*>(dialog)->accept();  // as the Choose button does
        }
    });
    poll.start(10);
    // Returns only after the timer has accepted the dialog, so the values it noted are ready to
    // compare.
    clickFolderButton(Qt::RightButton);
    QCOMPARE(title, QStringLiteral("Выберите папку..."));
    QVERIFY(modal);
    QCOMPARE(owner, form_.get());
    QCOMPARE(openedAt, folder.path());
    QCOMPARE(form_->ПУТЬ->Text(), chosen);
    QTRY_COMPARE(form_->File1->names(), QStringList{"track.mp3"});
}

QTEST_MAIN(TestFolderChooser)
#include "tst_folder_chooser.moc"
