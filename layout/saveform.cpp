#include "layout/saveform.h"

#include "platform/gui/msgbox.h"
#include "tables/layouts.h"

namespace pv::layout {

SaveOutcome writeLayoutRecord(const QString &formatCode, const QString &layoutName,
                              const LayoutRecordValues &values)
{
    const QString code = formatCode.trimmed();
    const QString name = layoutName.trimmed();
    tables::LAYOUTS layouts;
    if (!layouts.STATUS().isEmpty())
        return {false, QStringLiteral("The layout file can not be opened.")};
    layouts.GOTOP();
    layouts.LOCATE([&] {
        return layouts.FOID().toString().trimmed() == code && layouts.LODE().toString().trimmed() == name;
    });
    const bool appended = layouts.EOF_();
    if (appended) {
        if (!layouts.APPEND()) {
            layouts.CLOSE();
            return {false, QStringLiteral("A new layout record can not be added.")};
        }
    }
    while (!layouts.RLOCK()) {
        const gui::Reply reply = gui::TEXTBOX(nullptr, QStringLiteral("Network lock unattainable"),
                                              QStringLiteral("Layout can not be saved at this time."),
                                              gui::Buttons::RetryCancel, gui::Icon::Question);
        if (reply != gui::Reply::Retry) {
            if (appended)
                layouts.DELETE(); // the blank record must not stay behind
            layouts.CLOSE();
            return {false, QStringLiteral("The layout is locked by another user.")};
        }
    }
    bool ok = true;
    if (appended) {
        ok = layouts.FOID(code).isValid() && ok;
        ok = layouts.LODE(name).isValid() && ok;
    }
    const QVariantMap fields = values.fields();
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        ok = layouts.FIELDPUT(it.key(), it.value()).isValid() && ok;
    ok = layouts.COMMIT() && ok;
    layouts.UNLOCK();
    layouts.CLOSE();
    if (!ok)
        return {false, QStringLiteral("The layout could not be written completely.")};
    return {true, QString()};
}

bool layoutExists(const QString &formatCode, const QString &layoutName, bool ignoreCase)
{
    const QString code = formatCode.trimmed();
    const QString name = layoutName.trimmed();
    tables::LAYOUTS layouts(QVariant(), QVariant(true), QVariant(true));
    if (!layouts.STATUS().isEmpty())
        return false;
    layouts.GOTOP();
    layouts.LOCATE([&] {
        return layouts.FOID().toString().trimmed() == code
               && layouts.LODE().toString().trimmed().compare(name, ignoreCase ? Qt::CaseInsensitive
                                                                               : Qt::CaseSensitive)
                      == 0;
    });
    const bool found = !layouts.EOF_();
    layouts.CLOSE();
    return found;
}

} // namespace pv::layout
