#pragma once
// Qt's text edits crash when they paste a clipboard that holds nothing (an X
// clipboard no program owns yet, as after a log-in): such a paste does nothing.
// Its line edits paste that nothing over their selection, wiping it: the
// guard below makes such a paste leave them alone too.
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

// Makes a paste key with no text on the clipboard a no-op in every line edit,
// spin box and editable combo box of the application. Once is enough; later
// calls do nothing.
void guardEmptyPastes();

} // namespace pv::gui
