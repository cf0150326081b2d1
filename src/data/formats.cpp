#include "data/formats.h"

namespace kw {

QString formatQuantity(double q) {
    if (q != 0 && q > -1 && q < 1) {
        QString s = QString::number(q, 'f', 2);
        while (s.endsWith(QLatin1Char('0'))) s.chop(1);
        if (s.endsWith(QLatin1Char('.'))) s.chop(1);
        return s;
    }
    return QString::number(q, 'g', 15);
}

QString ratioText(double r) { return QString::number(r, 'f', 2); }

} // namespace kw
