#pragma once

#include "app/Services.h"

#include <QStringList>

#include <deque>
#include <optional>
#include <utility>

// Answers in place of the user and records what the program showed.
class FakePrompter : public Prompter
{
public:
    struct Shown
    {
        QString text;
        QString title;
        Icon icon;
        bool question;
        Default defaultButton = Default::Yes; // of a question: the button Enter presses
    };

    FakePrompter() { Services::setPrompter(this); }
    ~FakePrompter() override { Services::setPrompter(nullptr); }

    void message(const QString& text, const QString& title, Icon icon) override
    {
        shown.push_back({text, title, icon, false});
    }
    bool askYesNo(const QString& text, const QString& title, Icon icon, Default defaultButton) override
    {
        shown.push_back({text, title, icon, true, defaultButton});
        if (answers.empty())
            return false;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    bool askOkAbort(const QString& text, const QString& title, Icon icon) override
    {
        return askYesNo(text, title, icon, Default::Yes); // the same answers: true for OK
    }
    QString openFileName(const QString& title, const QString&, const QString& filter) override
    {
        fileDialogs.append(title + QLatin1Char('|') + filter);
        return nextFileName();
    }
    QString saveFileName(const QString& title, const QString& suggestedPath, const QString& filter,
                         QString* selectedFilter, const SaveDialogSuffix& suffix, bool confirmOverwrite) override
    {
        fileDialogs.append(title + QLatin1Char('|') + filter);
        overwriteConfirms.append(confirmOverwrite);
        suggestedPaths.append(suggestedPath);
        initialFilters.append(selectedFilter ? *selectedFilter : QString());
        // The user picks these filters in turn, as the dialog reports each change.
        defaultSuffix = suffix.initial;
        for (const QString& picked : std::exchange(filterPicks, {})) {
            if (selectedFilter)
                *selectedFilter = picked;
            if (suffix.typeChange)
                defaultSuffix = suffix.typeChange(picked);
        }
        return nextFileName();
    }
    // Answers at once, where the desktop may answer later.
    void openUrl(const QUrl& url, const QObject*, std::function<void(bool opened)> opened) override
    {
        openedUrls.append(url);
        if (opened)
            opened(openUrlResult);
    }

    // The button Enter pressed in the last question with this text; nothing when none was asked.
    std::optional<Default> defaultOf(const QString& text) const
    {
        for (auto s = shown.rbegin(); s != shown.rend(); ++s) {
            if (s->question && s->text == text)
                return s->defaultButton;
        }
        return std::nullopt;
    }

    QStringList texts() const
    {
        QStringList result;
        for (const Shown& s : shown)
            result.append(s.text);
        return result;
    }

    std::deque<bool> answers;      // for askYesNo and askOkAbort, in order; No (Abort) when empty
    std::deque<QString> fileNames; // for the file dialogs, in order; cancel when empty
    std::vector<Shown> shown;
    QStringList fileDialogs;
    QStringList suggestedPaths; // of the save dialogs
    QStringList initialFilters; // the filter each save dialog starts with
    QList<bool> overwriteConfirms; // whether each save dialog asked about an existing file
    QStringList filterPicks;    // filters the user picks in the next save dialog, in order
    QString defaultSuffix;      // the last save dialog's default suffix when it closed
    QList<QUrl> openedUrls;
    bool openUrlResult = true; // whether a program took what openUrl was given

private:
    QString nextFileName()
    {
        if (fileNames.empty())
            return {};
        QString name = fileNames.front();
        fileNames.pop_front();
        return name;
    }
};

class FakeClock : public Clock
{
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2017, 10, 3), QTime(9, 5, 7, 45)))
        : current(std::move(start))
    {
        Services::setClock(this);
    }
    ~FakeClock() override { Services::setClock(nullptr); }
    QDateTime now() const override { return current; }

    QDateTime current;
};

class FakeLocale : public LocaleFormats
{
public:
    FakeLocale() { Services::setLocale(this); }
    ~FakeLocale() override { Services::setLocale(nullptr); }
    QString shortDateFormat() const override { return shortDate; }
    QString timeFormat() const override { return time; }
    QString timeSeparator() const override { return separator; }
    QString listSeparator() const override { return list; }
    QString decimalSeparator() const override { return decimal; }

    QString shortDate = QStringLiteral("yyyy.MM.dd");
    QString time = QStringLiteral("HH:mm:ss");
    QString separator = QStringLiteral(":");
    QString list = QStringLiteral(";");
    QString decimal = QStringLiteral(".");
};
