#pragma once
// Qt's text edits crash when they paste a clipboard that holds nothing (an X
// clipboard no program owns yet, as after a log-in): such a paste does nothing.
#include <QMimeData>

namespace pv::gui {

template <class Edit>
class PasteGuarded : public Edit
{
public:
    using Edit::Edit;

protected:
    void insertFromMimeData(const QMimeData *source) override
    {
        if (source && !source->formats().isEmpty())
            Edit::insertFromMimeData(source);
    }
};

} // namespace pv::gui
