// The progress of long work and the replace question, under the offscreen platform.

#include "platform/qt/progress_dialog.hpp"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "platform/qt/feedback_label.hpp"
#include "platform/qt/message_box.hpp"
#include "support/modal.hpp"

namespace ywf {
namespace {

using test::whenModalShown;

// Work that writes `parts` parts and then waits until it is cancelled or released.
struct HeldWork {
    // Atomic because the modal callback on the GUI thread sets it while the work polls it on the
    // thread running the work.
    std::atomic<bool> release{false};
    // Read only after runWithProgress has returned, once the work has stopped.
    bool sawCancel = false;
    void operator()(WorkProgress& progress, std::int64_t parts) {
        // Starting part 2 of 5 is what the dialog test reads back as the label text and a bar
        // value of 200.
        progress.begin(parts, 0);
        progress.startPart(2);
        // Polls every 2 ms; the loop ends either by cancellation or by release, and sawCancel
        // records which one it was.
        while (!progress.cancelled() && !release) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        sawCancel = progress.cancelled();
    }
};

TEST(QtProgressServiceTest, ShortWorkShowsNoDialogAndLetsEventsThrough) {
    // A larger argument than in the tests that expect a dialog (50 and 20), with work that returns
    // at once.
    QtProgressService service(500);
    WorkProgress progress;
    FeedbackLabel label("标签1", nullptr);
    std::vector<std::int32_t> delivered;
    label.setHandler([&](std::int32_t p1, std::int32_t) { delivered.push_back(p1); });
    bool dialogSeen = false;
    // Firing every 1 ms while runWithProgress pumps events, the timer would catch a modal dialog
    // shown even briefly.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout,
                     [&] { dialogSeen |= QApplication::activeModalWidget() != nullptr; });
    watch.start(1);
    // The blocking call is queued after the post to the same object, so when it returns the GUI
    // thread has already delivered 42, before runWithProgress ends.
    service.runWithProgress("正在保存", progress, [&] {
        // A position report posted meanwhile reaches its handler while the work runs.
        label.post(42, 0);
        // Returns only once the GUI thread has run it, after the report before it.
        QMetaObject::invokeMethod(
            &label, [] {}, Qt::BlockingQueuedConnection);
    });
    EXPECT_EQ(delivered, (std::vector<std::int32_t>{42}));
    EXPECT_FALSE(dialogSeen);
}

TEST(QtProgressServiceTest, LongWorkShowsAnAccessibleDialogThatCancelsByKeyboard) {
    QtProgressService service(50);
    WorkProgress progress;
    HeldWork work;
    // The callback runs while the dialog is up and HeldWork is still waiting, so the dialog's
    // state can be checked mid-work.
    auto shown = whenModalShown(QStringLiteral("progressDialog"), [&](QWidget* w) {
        auto* dialog = qobject_cast<ProgressDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        dialog->refresh();
        EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8("正在保存"));
        EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);
        // With no parent and application modality it blocks every window of the program, not one.
        EXPECT_EQ(dialog->parentWidget(), nullptr);
        EXPECT_EQ(dialog->label()->text(), QString::fromUtf8("正在保存第 2 份，共 5 份"));
        EXPECT_EQ(dialog->cancelButton()->text(), QString::fromUtf8("取消"));
        // The cancel button holds the focus, so Space or Enter from the keyboard acts on it.
        EXPECT_EQ(dialog->focusWidget(), dialog->cancelButton());

        // What a screen reader reads: the bar by name, with the part in its description
        // and its value; the button by its caption.
        QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(dialog->bar());
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->role(), QAccessible::ProgressBar);
        EXPECT_EQ(bar->text(QAccessible::Name), QString::fromUtf8("保存进度"));
        EXPECT_EQ(bar->text(QAccessible::Description), dialog->label()->text());
        ASSERT_NE(bar->valueInterface(), nullptr);
        EXPECT_EQ(bar->valueInterface()->currentValue().toInt(), 200);  // part 2 of 5 begun
        QAccessibleInterface* button =
            QAccessible::queryAccessibleInterface(dialog->cancelButton());
        EXPECT_EQ(button->text(QAccessible::Name), QString::fromUtf8("取消"));

        // The key goes to the dialog itself, and the cancel must take effect at once, since the
        // next line checks it without waiting.
        QTest::keyClick(dialog, Qt::Key_Escape);
        EXPECT_TRUE(progress.cancelled());
        // The dialog stays, saying so, until the work has stopped.
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->label()->text(), QString::fromUtf8("正在取消，请稍候……"));
    });
    service.runWithProgress("正在保存", progress, [&] { work(progress, 5); });
    EXPECT_TRUE(*shown);
    EXPECT_TRUE(work.sawCancel);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(QtProgressServiceTest, TheCancelButtonAndClosingCancelToo) {
    // Each pass builds a fresh service, progress and work, so the button path and the close path
    // are tested independently.
    for (const bool byButton : {true, false}) {
        SCOPED_TRACE(byButton ? "button" : "close");
        QtProgressService service(20);
        WorkProgress progress;
        HeldWork work;
        auto shown = whenModalShown(QStringLiteral("progressDialog"), [&](QWidget* w) {
            auto* dialog = qobject_cast<ProgressDialog*>(w);
            if (byButton) {
                QTest::keyClick(dialog->cancelButton(), Qt::Key_Space);
            } else {
                // Closing has to cancel as well; otherwise HeldWork, never released, would keep
                // runWithProgress waiting forever.
                dialog->close();
            }
        });
        service.runWithProgress("正在保存", progress, [&] { work(progress, 3); });
        EXPECT_TRUE(*shown);
        EXPECT_TRUE(work.sawCancel);
    }
}

TEST(QtProgressServiceTest, WorkThatEndsWhileTheDialogShowsClosesIt) {
    QtProgressService service(20);
    WorkProgress progress;
    HeldWork work;
    auto shown =
        whenModalShown(QStringLiteral("progressDialog"), [&](QWidget*) { work.release = true; });
    service.runWithProgress("正在保存", progress, [&] { work(progress, 3); });
    EXPECT_TRUE(*shown);
    EXPECT_FALSE(work.sawCancel);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(QtMessageServiceConfirmTest, CancelIsTheDefaultAndReplaceMustBeChosen) {
    struct Row {
        const char* what;
        std::function<void(QMessageBox*)> act;
        bool expected;
    };
    // Only an explicit press of the replace button may confirm; Enter lands on the default button,
    // which must be cancel, and Escape also refuses.
    const Row rows[] = {
        {"Enter takes the default", [](QMessageBox* b) { QTest::keyClick(b, Qt::Key_Return); },
         false},
        {"Escape", [](QMessageBox* b) { QTest::keyClick(b, Qt::Key_Escape); }, false},
        {"the replace button",
         [](QMessageBox* b) { b->findChild<QPushButton*>("acceptButton")->click(); }, true},
    };
    // One service answers all three rows, so each confirm must open its own box.
    QtMessageService messages;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        auto shown = whenModalShown(QStringLiteral("questionBox"), [&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->windowTitle(), QString::fromUtf8("文件已存在"));
            EXPECT_EQ(box->text(), QString::fromUtf8("文件已存在：/out/7a.mp3\n要替换它吗?"));
            EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
            auto* cancel = box->findChild<QPushButton*>("cancelButton");
            ASSERT_NE(cancel, nullptr);
            EXPECT_EQ(cancel->text(), QString::fromUtf8("取消"));
            // Because cancel is the default, the Enter row yields false.
            EXPECT_EQ(box->defaultButton(), cancel);
            EXPECT_EQ(box->findChild<QPushButton*>("acceptButton")->text(),
                      QString::fromUtf8("替换"));
            row.act(box);
        });
        // confirm blocks in the box's modal loop until the row's action answers it, and its result
        // is then compared with the row's expected value.
        EXPECT_EQ(
            messages.confirm("文件已存在：/out/7a.mp3\n要替换它吗?", "文件已存在", "替换", "取消"),
            row.expected);
        EXPECT_TRUE(*shown);
    }
}

}  // namespace
}  // namespace ywf
