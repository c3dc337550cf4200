// A pseudo-language for layout tests: every text comes back about 40 %
// longer, its vowels accented and the whole in brackets, so a text that a
// control cuts or wraps away shows in the checks and on a screenshot, while
// its placeholders and line breaks still work as in a real translation.
#pragma once

#include <QString>
#include <QTranslator>

// The pseudo-translation of one source text: "Update Mouse" becomes
// "[Úpdáté Móúsé ~~~~]". Placeholders (%1, %L2, %04X, %d, %%, other printf
// forms) and line breaks (\r\n, \n) are kept as they are; each line is
// lengthened by 40 % of itself.
QString pseudoTranslate(const QString& source);

// Answers the updater's texts (context "zorvik") and the Qt texts its message
// boxes show (the standard buttons) with their pseudo-translations; other
// contexts are left to the next translator.
class PseudoTranslator : public QTranslator {
public:
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* sourceText,
                      const char* disambiguation = nullptr, int n = -1) const override;
};

// Installed into the running application while it lives.
class PseudoLocale {
public:
    PseudoLocale();
    ~PseudoLocale();
    PseudoLocale(const PseudoLocale&) = delete;
    PseudoLocale& operator=(const PseudoLocale&) = delete;

private:
    PseudoTranslator translator_;
};
