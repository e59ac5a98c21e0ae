#include "layout/saveform.h"

#include "platform/gui/msgbox.h"
#include "tables/layouts.h"

#include <QCryptographicHash>

namespace pv::layout {

QByteArray recordVersion(tables::LAYOUTS &layouts)
{
    QCryptographicHash digest(QCryptographicHash::Sha256);
    auto add = [&](const QVariant &v) {
        digest.addData(v.toString().toUtf8());
        digest.addData(QByteArrayView("\0", 1));
    };
    add(layouts.DSTAMP());
    add(layouts.TSTAMP());
    add(layouts.XTRA());
    for (int n = 1; n <= kSlotCount; ++n) {
        add(layouts.OB(n));
        add(layouts.OT(n));
    }
    return digest.result();
}

SaveOutcome writeLayoutRecord(const QString &formatCode, const QString &layoutName,
                              const LayoutRecordValues &values, const QByteArray &expectedVersion)
{
    const QString code = formatCode.trimmed();
    const QString name = layoutName.trimmed();
    // Checked first, so that nothing of the record is written.
    for (const auto &text : values.texts)
        if (text && text->size() > tables::LAYOUTS::kMemoLimit)
            return {false, QStringLiteral("A text of the layout is longer than a layout can hold (1 MB).")};
    tables::LAYOUTS layouts;
    if (!layouts.STATUS().isEmpty())
        return {false, QStringLiteral("The layout file can not be opened.\n") + layouts.STATUS()};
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
    if (!appended && !expectedVersion.isEmpty() && recordVersion(layouts) != expectedVersion) {
        layouts.UNLOCK();
        layouts.CLOSE();
        SaveOutcome changed{false, QStringLiteral("The layout was saved by someone else since it was opened.")};
        changed.changedElsewhere = true;
        return changed;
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
    SaveOutcome outcome{ok, ok ? QString() : QStringLiteral("The layout could not be written completely.")};
    // Read back from the file, as the next load and save will see it.
    if (ok && layouts.GOTO(layouts.RECNO()))
        outcome.version = recordVersion(layouts);
    layouts.UNLOCK();
    layouts.CLOSE();
    return outcome;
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
