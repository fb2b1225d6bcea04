#include "platform/qt/progress_dialog.hpp"

#include <QCloseEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <atomic>
#include <exception>
#include <thread>

#include "core/texts.hpp"

namespace ywf {
namespace {

constexpr int kBarMaximum = 1000;
constexpr int kRefreshMs = 100;

QString fromText(const char* text) {
    return QString::fromUtf8(text);
}

}  // namespace

ProgressDialog::ProgressDialog(const std::string& title, WorkProgress& progress)
    : progress_(progress),
      label_(new QLabel(this)),
      bar_(new QProgressBar(this)),
      cancel_(new QPushButton(fromText(texts::cancelButton), this)) {
    setObjectName(QStringLiteral("progressDialog"));
    setWindowTitle(QString::fromStdString(title));
    setWindowModality(Qt::ApplicationModal);
    label_->setObjectName(QStringLiteral("progressLabel"));
    bar_->setObjectName(QStringLiteral("progressBar"));
    cancel_->setObjectName(QStringLiteral("cancelButton"));
    bar_->setRange(0, kBarMaximum);
    bar_->setAccessibleName(fromText(texts::progressBarName));
    label_->setBuddy(bar_);
    label_->setMinimumWidth(260);
    cancel_->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label_);
    layout->addWidget(bar_);
    layout->addLayout(buttons);
    connect(cancel_, &QPushButton::clicked, this, &ProgressDialog::reject);
    cancel_->setFocus();
    refresh();
}

void ProgressDialog::refresh() {
    const WorkProgress::Snapshot s = progress_.snapshot();
    QString text;
    if (s.cancelled) {
        text = fromText(texts::progressCancelling);
    } else {
        text = fromText(texts::progressPartLead) +
               QString::number(std::max<std::int64_t>(s.part, 1)) +
               fromText(texts::progressPartMiddle) + QString::number(s.parts) +
               fromText(texts::progressPartTail);
    }
    if (label_->text() != text) {
        label_->setText(text);
        // The bar carries the words too, so a screen reader on the bar hears which part.
        bar_->setAccessibleDescription(text);
    }
    // Parts and bytes both count, so that a million empty parts move the bar as well as
    // one large one.
    const double total = double(s.parts) + double(s.bytes);
    const double done = double(std::max<std::int64_t>(s.part - 1, 0)) + double(s.bytesDone);
    const int value = total > 0 ? int(kBarMaximum * std::min(done / total, 1.0)) : 0;
    if (bar_->value() != value) bar_->setValue(value);
}

void ProgressDialog::reject() {
    if (!progress_.cancelled()) {
        progress_.cancel();
        cancel_->setEnabled(false);
        refresh();
        // The disabled button loses the focus; keep it in the dialog, on the words.
        label_->setFocusPolicy(Qt::StrongFocus);
        label_->setFocus();
    }
}

void ProgressDialog::closeEvent(QCloseEvent* event) {
    event->ignore();
    reject();
}

void QtProgressService::runWithProgress(const std::string& title, WorkProgress& progress,
                                        const std::function<void()>& work) {
    QEventLoop loop;
    std::atomic<bool> done{false};
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        done.store(true);
        // Queued to the GUI thread: it ends whichever wait below is running, or the next.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });

    // Short work ends without a dialog. Until the dialog shows, user input waits, so no
    // click can reach a handler while the work reads the tool's bytes.
    QTimer::singleShot(delayMs_, &loop, &QEventLoop::quit);
    if (!done.load()) loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!done.load()) {
        ProgressDialog dialog(title, progress);
        QTimer refresh;
        QObject::connect(&refresh, &QTimer::timeout, &dialog, &ProgressDialog::refresh);
        refresh.start(kRefreshMs);
        dialog.show();
        dialog.activateWindow();
        dialog.cancelButton()->setFocus();
        while (!done.load()) loop.exec();
        refresh.stop();
        dialog.hide();
    }
    worker.join();
    if (failure) std::rethrow_exception(failure);
}

}  // namespace ywf
