/*
 * Copies the format, putting the next argument in place of each "%s"; any other "%" is kept.
 */
#include "text/FormatResource.h"

QString FormatResource(const QString& format, const QStringList& args) {
    QString result;
    int next = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format[i] == QLatin1Char('%') && i + 1 < format.size() &&
            format[i + 1] == QLatin1Char('s')) {
            // value() gives an empty string once the arguments run out.
            result += args.value(next++);
            ++i;
        } else {
            result += format[i];
        }
    }
    return result;
}
