#include "tests/app/gui/pseudo_locale.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include "control/translations.h"

namespace {

// "%%", printf's conversions, then Qt's %1..%99 (also %L1): "%04X" is one
// placeholder, not "%04" and a letter.
const QRegularExpression kPlaceholder(QStringLiteral(
    R"(%(?:%|[-+ #0]*\d*(?:\.\d+)?(?:hh|h|ll|l|j|z|t|L)?[diouxXeEfFgGaAcsp]|L?\d{1,2}))"));
const QRegularExpression kLineBreak(QStringLiteral("\r\n|\n|\r"));

QChar accented(QChar c) {
    static const QString plain = QStringLiteral("aeiouyAEIOUY");
    static const QString marked = QStringLiteral("áéíóúýÁÉÍÓÚÝ");
    const qsizetype at = plain.indexOf(c);
    return at < 0 ? c : marked[at];
}

// One line, accented outside its placeholders.
QString accentLine(const QString& line) {
    QString out;
    qsizetype from = 0;
    for (const QRegularExpressionMatch& m : kPlaceholder.globalMatch(line)) {
        for (qsizetype i = from; i < m.capturedStart(); ++i) out += accented(line[i]);
        out += m.captured();
        from = m.capturedEnd();
    }
    for (qsizetype i = from; i < line.size(); ++i) out += accented(line[i]);
    return out;
}

// Words of tildes, so that wrapping text can still break in the padding.
QString padding(qsizetype length) {
    QString out;
    for (qsizetype i = 0; i < length; ++i) out += i % 5 == 0 ? QLatin1Char(' ') : QLatin1Char('~');
    if (out.endsWith(QLatin1Char(' '))) out.back() = QLatin1Char('~');
    return out;
}

}  // namespace

QString pseudoTranslate(const QString& source) {
    QString out = QStringLiteral("[");
    qsizetype from = 0;
    const auto addLine = [&out](const QString& line, qsizetype breakLength) {
        // The break counts towards the line's share, so the whole text grows
        // by at least 40 % as well.
        const qsizetype grow = (4 * (line.size() + breakLength) + 9) / 10;
        out += accentLine(line) + padding(grow);
    };
    for (const QRegularExpressionMatch& m : kLineBreak.globalMatch(source)) {
        addLine(source.mid(from, m.capturedStart() - from), m.capturedLength());
        out += m.captured();
        from = m.capturedEnd();
    }
    addLine(source.mid(from), 0);
    return out + QLatin1Char(']');
}

QString PseudoTranslator::translate(const char* context, const char* sourceText, const char*,
                                    int) const {
    if (!context || !sourceText) return {};
    const QLatin1String name(context);
    // The message boxes' buttons take their texts from these two.
    if (name != QLatin1String(control::kTextContext) && name != QLatin1String("QPlatformTheme") &&
        name != QLatin1String("QMessageBox"))
        return {};
    return pseudoTranslate(QString::fromUtf8(sourceText));
}

PseudoLocale::PseudoLocale() {
    QCoreApplication::installTranslator(&translator_);
}

PseudoLocale::~PseudoLocale() {
    QCoreApplication::removeTranslator(&translator_);
}
