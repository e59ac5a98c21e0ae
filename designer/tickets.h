#pragma once
// The ticket designer TICKETS: an MDI child in which one layout of one stock
// format is edited on a one-to-one canvas. DesignerWindow holds what the card
// designer shares (layout table, modes, mouse, painting, menus, saving);
// TICKETS adds what is the ticket designer's own.
#include "designer/contextmenus_logic.h"
#include "designer/designerhost.h"
#include "designer/modes.h"
#include "designer/mousegeom.h"
#include "layout/geometry.h"
#include "layout/layouttable.h"
#include "layout/loadform.h"
#include "layout/stockformat.h"
#include "layout/stubguides.h"
#include "layout/ticketpicture.h"
#include "platform/gui/widget.h"

#include <QImage>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class QMenu;
class QAction;
class QScrollArea;

namespace pv::tables { class LAYOUTS; }
namespace pv::gui { class DrawContext; }

namespace pv::designer {

// The format code and layout name of the ticket designer opened last.
extern QString CLASTFORMAT;
extern QString CLASTLAYOUT;

// Context menus run through one place, so tests can choose an item instead
// of a user. The runner gets the menu and returns the action chosen, or null.
using PopupRunner = std::function<QAction *(QMenu &menu, MenuKind kind)>;
class ScopedPopupRunner
{
public:
    explicit ScopedPopupRunner(PopupRunner runner);
    ~ScopedPopupRunner();
private:
    PopupRunner m_previous;
};

class DesignerWindow;

// The canvas surface: the field controls are its children; its paint and
// mouse events go to the designer with canvas positions (descriptor
// coordinates: y up, without the scroll-bar band).
class DesignerCanvas : public gui::EventWidget
{
    Q_OBJECT
public:
    explicit DesignerCanvas(DesignerWindow *designer);
    int canvasHeight() const override;

protected:
    void EXPOSE(gui::ExposeEvent &e) override;
    void MOUSEBUTTONDOWN(gui::MouseEvent &e) override;
    void MOUSEBUTTONUP(gui::MouseEvent &e) override;
    void MOUSEDRAG(gui::MouseEvent &e) override;
    void MOUSEMOVE(gui::MouseEvent &e) override;
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dragLeaveEvent(QDragLeaveEvent *e) override;
    void dropEvent(QDropEvent *e) override;

private:
    gui::MouseEvent toCanvas(gui::MouseEvent e) const;
    DesignerWindow *m_designer;
};

// A control counts as visible by its own state (not hidden), so a designer
// whose window is minimised or not yet shown still finds its objects.
using ControlRef = QPointer<QWidget>;
using Table = layout::LayoutTable<ControlRef>;

class DesignerWindow : public gui::Window, public layout::LoadFormHost
{
    Q_OBJECT
public:
    DesignerWindow(QWidget *owner, DesignerHost *host, const QString &openId);
    ~DesignerWindow() override;

    // True when the window ended itself while it was created (its layout
    // selection was cancelled, or its stock format is unusable).
    bool endedAtCreation() const { return m_ended; }
    DesignerHost *host() const { return m_host; }
    DesignerCanvas *canvasWidget() const { return m_canvas; }

    // Exported members.
    std::optional<layout::GuideLine> OLO, OLO1;
    std::optional<layout::Box> insetFrame;
    int NKEY = 0;
    int NMODE = 1;
    bool LVIEWONLY = false;
    QString CFORMAT;
    QString CLAYOUT;
    ControlRef OSELEDIT;
    ControlRef OSELIMAGE;
    bool LEDLAY = false;
    bool LTEDIT = false;
    std::optional<QPoint> OMDPOINT;
    std::optional<QPoint> OADPOINT;
    std::optional<SelectionFrame> ORECT; // the frame with its five handles
    bool LCHANGE = false;
    DragStart drag;                       // ODRAGORI, ORECTSIZ, NRECTNUM
    Table ALAYOUT;
    layout::StockFormatValues APRINTS;
    int NCARDS = 0, NLEFT = 0, NTIC = 0;
    QString NSTART;
    QPointer<QObject> OPRNTR;
    bool LBSBAR = false, LRSBAR = false;
    int NTOPY = 0; // canvas height as the stock format gives it
    int NENDX = 0;
    QString CSTUB;
    int NMARGIN = 0;
    bool OUTOFOBJECTS() const { return ALAYOUT.outOfObjects(); }
    layout::CanvasView view() const { return {NENDX, NTOPY, LBSBAR}; }
    tables::LAYOUTS *OLSV() const { return m_olsv.get(); }

    // Mode entries.
    Q_INVOKABLE void EDITLAYOUT() override;
    Q_INVOKABLE void EDITFORM() override;
    Q_INVOKABLE void FORMVIEW();
    Q_INVOKABLE bool EDITBACK();
    Q_INVOKABLE void QUICKHELP();
    // Shows the host's designer toolbar as the current mode leaves it, once
    // a rebuild gave the host a new one: the same buttons and font boxes take
    // input, and in TEXT mode the boxes show the font of the edited block.
    void showToolbarOfMode();

    // Life cycle.
    Q_INVOKABLE void ACTIVATE();
    bool QUERYCLOSE() override;
    void CLOSE() override;
    void DESTROY();
    // Makes this designer the active one, in front of the others.
    void bringToFront();

    // Layout, canvas and saving.
    void LOADFORM();
    // Sizes and places the window (its MDI frame when it has one) around
    // the canvas in the host's client area.
    void fitIntoHost();
    Q_INVOKABLE bool SAVE();
    Q_INVOKABLE void REVERSESTUB();
    Q_INVOKABLE void UPFORMAT();
    // The print command (printing/printcommand.h).
    Q_INVOKABLE virtual void PRINTIT();
    void __RELOAD();
    void __REDRAW();
    void __COMPRESSLAYOUT() { ALAYOUT.compact(); }

    // Layout table operations.
    int __GETOPENLAYOUTNO() { return ALAYOUT.openSlot(); }
    // The visible control on top at a canvas point, as the print stacks them.
    QWidget *__GETOBJECTBYPOINT(QPoint p) const;
    // Slots bottom first, as the print stacks their objects.
    std::vector<int> stackingOrder() const;
    // Puts the controls into that stacking on the canvas.
    void restack();
    // The picture a user sees at a canvas point, where a dropped file goes;
    // null when none shows there.
    QWidget *pictureSeenAt(QPoint p) const;
    int __GETLAYOUTBYOBJECT(const QWidget *control) const;
    bool __POINTINIMAGE() const;
    bool __POINTINTEXT() const;
    bool __ISRAFFLE() const;
    bool __ISTHEATER() const;
    bool __ISBACKGROUND() const;
    Q_INVOKABLE void DELETEOBJECT();
    Q_INVOKABLE void MOVETOBACK();
    Q_INVOKABLE void MOVETOFRONT();

    // Mouse.
    void SETRECT(QWidget *control);
    void MOUSEBUTTONDOWN(gui::MouseEvent &e) override;
    void MOUSEBUTTONUP(gui::MouseEvent &e) override;
    void MOUSEDRAG(gui::MouseEvent &e) override;
    void MOUSEMOVE(gui::MouseEvent &e) override;
    void TIMER();
    bool frameTimerActive() const { return m_frameTimer.isActive(); }

    // Painting of the canvas surface.
    virtual void paintCanvas(gui::DrawContext &dc);
    // Which pictures the canvas paints: all of them, or those whose controls
    // the mode shows (and the backgrounds, whose controls it hides).
    enum class PicturesShown { All, OfShownControls, OfShownControlsAndBackgrounds };
    // The pictures as the ticket picture draws them; the picture controls
    // above them are see-through, so that what the canvas shows of a
    // picture is what prints, in every mode.
    void paintPictures(gui::DrawContext &dc, PicturesShown which);
    // The block's text, laid out once, at each of these boxes of its size
    // (a bucket card's stub text on its stubs).
    void RICHSHOW(gui::DrawContext &dc, QWidget *block, const std::vector<layout::Box> &boxes);
    // Repaints what the canvas shows of a picture: its box.
    void repaintPicture(const QWidget *control);
    // Picture controls take the mouse only while a file is dragged over.
    void __DISABLEIMAGES();
    void __ENABLEIMAGES();

    // Number fields.
    Q_INVOKABLE void ADDNUMBERFIELD();
    Q_INVOKABLE void ADDNUMBERFIELD270();
    Q_INVOKABLE void ADDNUMBERFIELD90();
    Q_INVOKABLE virtual void NUMFONT();
    Q_INVOKABLE void NUMBERLEFT();
    Q_INVOKABLE void NUMBERRIGHT();
    Q_INVOKABLE void NUMBERCENTER();
    Q_INVOKABLE virtual void NUMCHANGE();
    Q_INVOKABLE void NUMCHANGER();

    // Seat fields: section, row and seat number, each plain or turned.
    Q_INVOKABLE void ADDSECTION();
    Q_INVOKABLE void ADDSECTION270();
    Q_INVOKABLE void ADDSECTION90();
    Q_INVOKABLE void ADDALPHAROW();
    Q_INVOKABLE void ADDALPHAROW270();
    Q_INVOKABLE void ADDALPHAROW90();
    Q_INVOKABLE void ADDNUMERICSEAT();
    Q_INVOKABLE void ADDNUMERICSEAT270();
    Q_INVOKABLE void ADDNUMERICSEAT90();
    // code: alignment, rotation and seat code as stored ("CLA").
    void ADDSEATFIELD(const QString &code);

    // Rotatable texts and pictures (tickets_objects.cpp); a stub text is the
    // card designer's own.
    Q_INVOKABLE virtual void ADDIMAGE();
    Q_INVOKABLE virtual void ADDBACKGROUND();
    Q_INVOKABLE virtual void ADDSTUBTEXTFIELD() {}
    Q_INVOKABLE virtual void ADDDESC270();
    Q_INVOKABLE virtual void ADDDESC90();
    void ADDDESCFIELD(layout::Rotation rotation);
    Q_INVOKABLE virtual void SELECTIMAGE();
    Q_INVOKABLE virtual void IMAGESTRETCH();
    Q_INVOKABLE virtual void IMAGEROTATE();
    Q_INVOKABLE virtual void SETOVER();
    Q_INVOKABLE virtual void SETUNDER();
    // Scans a new picture into the picture folder for the selected picture object.
    Q_INVOKABLE virtual void SCANNEW();
    Q_INVOKABLE virtual void DESCEDIT();

    // Rich-text blocks (tickets_rich.cpp).
    Q_INVOKABLE void ADDRTEXTFIELD();
    Q_INVOKABLE void SELECTFONT();
    void RTFSELECTFONT(QWidget *block);
    Q_INVOKABLE void RTFSETFONT(QObject *block, int what);
    Q_INVOKABLE void TEXTLEFT();
    Q_INVOKABLE void TEXTCENTER();
    Q_INVOKABLE void TEXTRIGHT();
    Q_INVOKABLE void TEXTJUSTIFY();
    Q_INVOKABLE void FONTBOLD();
    Q_INVOKABLE void FONTITALIC();
    Q_INVOKABLE void FONTUNDERLINE();
    Q_INVOKABLE void FONTCOLOR();
    Q_INVOKABLE void BGCOLOR();
    Q_INVOKABLE void BGCOLORCLEAR();
    // Edit commands of the block's context menu, for the block being edited.
    Q_INVOKABLE void UNDO();
    Q_INVOKABLE void CUT();
    Q_INVOKABLE void COPY();
    Q_INVOKABLE void PASTE();
    Q_INVOKABLE void CLEAR();
    Q_INVOKABLE void ALLSELECT();
    QWidget *__GETFIRSTTEXTOBJECT() const;
    // Copies the text each block holds into its slot, as a rebuild does,
    // so that what is printed is what the blocks show.
    void storeLiveTexts();

    // The control class of a slot's control. Controls of the kinds other
    // parts provide say theirs in the property "pvControlKind".
    virtual layout::ControlKind kindOf(const QWidget *control) const;
    // Kind loaders: the control of a descriptor, created disabled on the
    // canvas; none for kinds not provided (their slot is kept as read).
    virtual QWidget *NUMBERLOAD(const layout::ObjectDescriptor &d, int slot);
    virtual QWidget *DESCLOAD(const layout::ObjectDescriptor &d, int slot);
    virtual QWidget *SEATLOAD(const layout::ObjectDescriptor &d, int slot);
    virtual QWidget *BLOCKRICH(const layout::ObjectDescriptor &d, int slot);
    virtual QWidget *IMAGELOAD(const layout::ObjectDescriptor &d, int slot, const QString &file);
    // The live text a slot's control holds (CTEXT, VALUE, FILENAME); none
    // for kinds that keep no text.
    virtual std::optional<QString> liveText(const QWidget *control) const;
    virtual void setLiveText(QWidget *control, const QString &text);
    // A file dropped at a canvas point: a picture object there takes it.
    // True when a picture's file was replaced.
    bool DROP(QPoint canvasPoint, const QStringList &files);
    // Every file a picture object is given (chosen, dropped, scanned) comes
    // here: refused, said why, when it cannot be shown or when the layout
    // file cannot hold its name and the user declines a copy that it can.
    // unrotated: the picture starts unturned. True when the object took it.
    bool takePictureFile(QWidget *picture, const QString &file, bool unrotated);

    // The frame of the commands that change the selected field: LCHANGE is
    // put back when the selection has no slot or the change left its
    // descriptor as it was; the field's box is repainted.
    bool changeSelectedField(const std::function<bool(int slot, QWidget *control)> &change);

    // The canvas box of a control (descriptor coordinates).
    layout::Box boxOf(const QWidget *control) const;
    void setBoxOf(QWidget *control, const layout::Box &box);

    // LoadFormHost
    void setStockValues(const layout::StockFormatValues &values) override { APRINTS = values; }
    void setViewOnly(bool on) override { LVIEWONLY = on; }
    void setStubSide(const QString &side) override { CSTUB = side; }
    void setChanged(bool on) override { LCHANGE = on; }
    void setLoadedVersion(const QByteArray &version) override { m_loadedVersion = version; }
    void setMissingTexts(const QString &missing) override
    {
        m_missingTexts = missing;
        m_readDamaged = missing.isEmpty() ? QString() : CLAYOUT.trimmed();
    }
    void resetSlots() override;
    void setSlot(int slot, const layout::ObjectDescriptor &d, const QString &text) override;
    void eraseCanvas() override;
    void destroyControls() override;
    void buildControls() override;

protected:
    // What the designers differ in.
    virtual QString captionPrefix() const = 0;          // "Ticket "
    virtual QString selectionCaption() const = 0;       // "Select a ticket"
    virtual QString saveCaption() const = 0;            // "Save this Ticket layout"
    virtual QString &lastLayout() const = 0;            // CLASTLAYOUT
    virtual MenuKind backgroundMenu() const = 0;        // DMENU or DAMENU
    virtual MenuPreparation prepareBackground() const = 0;
    virtual std::optional<ReopenRequest> reopenRequest() const = 0;
    virtual void rememberOpened() = 0;                  // CLASTFORMAT, CLASTLAYOUT
    virtual layout::FieldPasses fieldPasses() const { return layout::FieldPasses::ByKind; }

    // Opening, run by the final class's constructor.
    void POSTINIT(const QString &openId, DesignerClass cls);
    bool SELECTLAYOUT(bool opening, bool skip);

    // The caption while the layout is chosen ("Ticket - ").
    virtual QString openingCaption() const { return captionPrefix() + QStringLiteral("- "); }
    // The background menu a new layout opens with: every item enabled.
    virtual MenuPreparation openingMenu() const { return {}; }
    // Whether the selection frame of a control gets its resize handles.
    virtual bool framesWithHandles(const QWidget *) const { return true; }

    // The stub guides and inset frame of the format (reload adds the custom
    // formats' frame).
    virtual void buildGuides(bool forReload);
    // Pieces of the canvas painting the designers put together.
    void paintBand(gui::DrawContext &dc, std::optional<int> quarterInch);
    // PREVIEW mode: the texts, rich text and number samples over the pictures.
    void paintPreviews(gui::DrawContext &dc, bool withSeats);
    // Those objects of the canvas as the ticket picture draws them.
    void paintAsPrinted(gui::DrawContext &dc, const layout::TicketPicture &ticket);
    // Draws with the ticket picture's units: canvas pixels, y down from the canvas top.
    void paintOnTicket(gui::DrawContext &dc, const std::function<void(gui::DrawContext &)> &draw);
    void paintSelectionFrame(gui::DrawContext &dc);
    void paintDotted(gui::DrawContext &dc, const layout::GuideLine &line);
    void setCaptionFromLayout();
    void removeFrame(bool repaint);
    void drawFrameNow();
    void registerFrameTimer();
    void writeStatusText();
    void applyMode(Mode mode);
    // Shows the menu of that kind as a popup; returns the method of the
    // enabled item chosen, empty when none was.
    QByteArray runPopup(MenuKind kind, const MenuPreparation &prep, QPoint canvasPoint, QWidget *target);
    void rightPress(QPoint point);

    std::unique_ptr<tables::LAYOUTS> m_olsv;
    QByteArray m_loadedVersion; // of the record as loaded or last saved; empty for a new layout
    QString m_readDamaged;      // the layout whose stored texts could not all be read; empty when none
    QString m_missingTexts;     // which of its texts, as loadform's missingTexts says it
    MenuKind m_installedMenu = MenuKind::None;
    bool m_ended = false;

private:
    DesignerHost *m_host;
    QScrollArea *m_scroll = nullptr;
    DesignerCanvas *m_canvas = nullptr;
    QTimer m_frameTimer;
    bool m_positionShown = false; // the status bar shows the selected object's place
    // The pictures last painted, composed once for as long as neither their
    // objects nor their files change (a drag repaints the canvas many times).
    struct PaintedPictures
    {
        std::vector<QString> key;
        std::unique_ptr<layout::TicketPicture> ticket;
    };
    PaintedPictures m_paintedPictures[2]; // the mode's pictures, and all of them
    const layout::TicketPicture *composedPictures(PicturesShown which);
    bool m_destroyed = false;
    bool m_activationHooked = false;
};

class TICKETS : public DesignerWindow
{
    Q_OBJECT
public:
    // TICKETS{main window, NIL, NIL, open id}: runs the opening at once.
    TICKETS(QWidget *owner, DesignerHost *host, const QString &openId);

protected:
    QString captionPrefix() const override { return QStringLiteral("Ticket "); }
    QString selectionCaption() const override { return QStringLiteral("Select a ticket"); }
    QString saveCaption() const override { return QStringLiteral("Save this Ticket layout"); }
    QString &lastLayout() const override { return CLASTLAYOUT; }
    MenuKind backgroundMenu() const override { return MenuKind::Background; }
    MenuPreparation prepareBackground() const override;
    std::optional<ReopenRequest> reopenRequest() const override;
    void rememberOpened() override;
};

} // namespace pv::designer
