// A row's progress bar. On screen it moves with every percent; a screen
// reader is told of its value at most every kAnnounceInterval, and of 100 at
// once, and so of the label that says its per cent. A fast device posts
// about a hundred percents in a third of a second: told of each, Orca 43
// finds more than 50 events queued, takes it for a flood and drops what comes
// with them, the warning among them. At USB's pace it keeps up no better:
// each event costs it queries of the busy window, so it falls seconds
// behind and reads the bar after it was reset.
#pragma once

#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <chrono>
#include <optional>

// Which of a value's steps are announced: the first at once, then at most one
// per interval (the latest step held until its turn), and `last` at once.
class AnnouncePace {
public:
    using Clock = std::chrono::steady_clock;
    enum class Step { Announce, Hold, Nothing };

    AnnouncePace(std::chrono::milliseconds interval, int last) : interval_(interval), last_(last) {}
    // `value` is shown from `now` on.
    Step show(int value, Clock::time_point now);
    // When the held value is to be announced; only while one is held.
    Clock::time_point due() const { return *announcedAt_ + interval_; }
    bool holding() const { return holding_; }
    // At due(): the held value is announced now.
    void release(Clock::time_point now);
    // Whatever is held is dropped, and the next change is announced at once.
    void restart();
    int announced() const { return announced_; }

private:
    const std::chrono::milliseconds interval_;
    const int last_;
    int shown_ = 0;
    int announced_ = 0;
    bool holding_ = false;
    std::optional<Clock::time_point> announcedAt_;
};

class ProgressBar : public QProgressBar {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kAnnounceInterval{250};

    explicit ProgressBar(QWidget* parent);
    // The label that says the bar's per cent: its accessible name follows
    // the bar's announcements, not each of its texts.
    void setCaption(QLabel* caption);
    // Shows `percent` at once; a screen reader hears of it at the pace above.
    void setPercent(int percent);
    int percent() const { return shown_; }
    // Back to 0 on screen, for the next update. A screen reader keeps the
    // latest update's value until the next update moves the bar: Orca reads
    // a value only when it gets round to its event, which on a busy machine
    // is after the update's end, and would speak a stale "0 percent".
    void clearForNextUpdate();
    // The value a screen reader reads (the bar's accessible value).
    int announcedPercent() const { return pace_.announced(); }
    QString text() const override;

protected:
    void initStyleOption(QStyleOptionProgressBar* option) const override;

private:
    // QProgressBar's own value stays 0: Qt announces its every change.
    using QProgressBar::setValue;
    using QProgressBar::value;
    void announce();

    int shown_ = 0;
    QLabel* caption_ = nullptr;
    AnnouncePace pace_{kAnnounceInterval, 100};
    QTimer held_;
};
