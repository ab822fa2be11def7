#include "ui/qt/dialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QScreen>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <memory>
#include <utility>
#include <cstdio>
#include <vector>

#include "platform/modalGuard.h"
#include "ui/qt/qtext.h"
#include "ui/qt/qtlayer.h"
#include "ui/qt/widgets.h"

namespace {
// Whether the text shows whole in the field, its frame and margins aside.
bool fitsLineEdit(const QLineEdit& field, const QString& text)
{
    QStyleOptionFrame frame;
    frame.initFrom(&field);
    frame.lineWidth = field.hasFrame() ? field.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, &field) : 0;
    const QRect inside = field.style()->subElementRect(QStyle::SE_LineEditContents, &frame, &field);
    const QMargins margins = field.textMargins();
    // Qt's own margin of a line edit's text, on each side.
    constexpr int textMargin = 2;
    return field.fontMetrics().horizontalAdvance(text) <= inside.width() - margins.left() - margins.right() - 2 * textMargin;
}

// Read-only fields look like the platform's: the dialog's face behind the text, not the
// white of a field that takes typing.
void showAsReadOnly(QWidget* field)
{
    QPalette p = field->palette();
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        p.setColor(g, QPalette::Base, p.color(g, QPalette::Window));
    field->setPalette(p);
}

// An up arrow over a down arrow, drawn as two small buttons. A press notifies at once and, held,
// again at the platform's repeat pace.
class spinArrows : public QWidget {
public:
    spinArrows(QWidget* parent, std::function<void(uint32_t)> notify) : QWidget(parent), notify(std::move(notify))
    {
        setFocusPolicy(Qt::NoFocus);
        QObject::connect(&repeat, &QTimer::timeout, this, [this] {
            repeat.setInterval(nextRepeatMs);
            press();
        });
    }
    // The arrow a press at that height means.
    uint32_t codeAt(int y) const { return y < height() / 2 ? notifySpinUp : notifySpinDown; }
    void press()
    {
        if (pressed)
            notify(pressed);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        for (uint32_t code : {notifySpinUp, notifySpinDown}) {
            const int half = height() / 2;
            QStyleOptionButton button;
            button.initFrom(this);
            button.rect = code == notifySpinUp ? QRect(0, 0, width(), half) : QRect(0, half, width(), height() - half);
            button.state |= pressed == code ? QStyle::State_Sunken : QStyle::State_Raised;
            style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &button, &painter, this);
            QStyleOption arrow = button;
            arrow.rect = button.rect.adjusted(2, 1, -2, -1);
            style()->drawPrimitive(code == notifySpinUp ? QStyle::PE_IndicatorArrowUp : QStyle::PE_IndicatorArrowDown, &arrow,
                                   &painter, this);
        }
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() != Qt::LeftButton || !isEnabled())
            return;
        pressed = codeAt(e->position().toPoint().y());
        update();
        press();
        repeat.start(firstRepeatMs);
    }
    void mouseReleaseEvent(QMouseEvent*) override
    {
        pressed = 0;
        repeat.stop();
        update();
    }

private:
    static constexpr int firstRepeatMs = 400;
    static constexpr int nextRepeatMs = 50;
    std::function<void(uint32_t)> notify;
    QTimer repeat;
    uint32_t pressed = 0;
};

gdialog::modalHook& hookInForce()
{
    static gdialog::modalHook hook;
    return hook;
}

QString templateText(const char* utf8) { return QString::fromUtf8(utf8 ? utf8 : ""); }

// Hands Enter and Escape of every control to the dialog manager.
class dialogKeys : public QObject {
public:
    dialogKeys(gdialog* d, QObject* parent) : QObject(parent), dialog(d) {}
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::MouseButtonPress)
            dialog->clickedInside();
        if (e->type() != QEvent::KeyPress)
            return false;
        if (gwidgetLink* l = linkOf(qobject_cast<QWidget*>(watched)); l && l->wantsAllKeys)
            return false;
        return dialog->dialogKey(static_cast<QKeyEvent*>(e)->key(), qobject_cast<QWidget*>(watched));
    }

private:
    gdialog* dialog;
};
}

gdialog::gdialog(const gdialogTemplate& t, gwindow* parent) : source(t), parentWindow(parent)
{
    for (const gcontrolTemplate& c : t.controls)
        if (c.kind == gcontrolKind::defaultPushButton) {
            defaultButton = c.id;
            break;
        }
    onCommand(1, [this] { OnOK(); });
    onCommand(2, [this] { OnCancel(); });
}

gdialog::~gdialog() { controls.clear(); }

gdialog::modalHook gdialog::setModalHook(modalHook hook)
{
    modalHook previous = std::move(hookInForce());
    hookInForce() = std::move(hook);
    return previous;
}

QWidget* gdialog::makeControl(const gcontrolTemplate& c, QButtonGroup*& radioGroup)
{
    QWidget* parent = widget;
    QString text = templateText(c.text);
    QWidget* made = nullptr;
    uint32_t id = c.id;
    switch (c.kind) {
    case gcontrolKind::staticText: {
        // The "&" stays while the label has a control to hand its shortcut to (see build).
        auto* label = new QLabel(withoutMnemonics(text), parent);
        label->setTextFormat(Qt::PlainText);
        Qt::Alignment a = Qt::AlignTop;
        a |= (c.style & ctlCenter) ? Qt::AlignHCenter : (c.style & ctlRightAlign) ? Qt::AlignRight : Qt::AlignLeft;
        label->setAlignment(a);
        label->setWordWrap(true);
        if (c.style & ctlSunken)
            label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        made = label;
        break;
    }
    case gcontrolKind::edit:
        if (c.style & ctlMultiLine) {
            auto* edit = new QPlainTextEdit(text, parent);
            edit->setReadOnly(c.style & ctlReadOnly);
            if (c.style & ctlReadOnly)
                showAsReadOnly(edit);
            QObject::connect(edit, &QPlainTextEdit::textChanged, [this, id] { OnControlNotify(id, notifyEditChanged); });
            made = edit;
        } else {
            auto* edit = new QLineEdit(text, parent);
            edit->setReadOnly(c.style & ctlReadOnly);
            if (c.style & ctlReadOnly)
                showAsReadOnly(edit);
            if (c.style & ctlPassword)
                edit->setEchoMode(QLineEdit::Password);
            if (c.style & ctlRightAlign)
                edit->setAlignment(Qt::AlignRight);
            QObject::connect(edit, &QLineEdit::textChanged, [this, id] { OnControlNotify(id, notifyEditChanged); });
            made = edit;
        }
        break;
    case gcontrolKind::pushButton:
    case gcontrolKind::defaultPushButton: {
        auto* button = new QPushButton(text, parent);
        // Enter is the dialog manager's, not the button's.
        button->setAutoDefault(false);
        button->setDefault(false);
        QObject::connect(button, &QPushButton::clicked, [this, id] { OnControlNotify(id, notifyClicked); });
        made = button;
        break;
    }
    case gcontrolKind::checkBox: {
        auto* box = new QCheckBox(text, parent);
        QObject::connect(box, &QCheckBox::clicked, [this, id] { OnControlNotify(id, notifyClicked); });
        made = box;
        break;
    }
    case gcontrolKind::radioButton: {
        auto* radio = new QRadioButton(text, parent);
        if (!radioGroup || (c.style & ctlGroup)) {
            radioGroup = new QButtonGroup(parent);
            radioGroup->setExclusive(true);
        }
        radioGroup->addButton(radio);
        QObject::connect(radio, &QRadioButton::clicked, [this, id] { OnControlNotify(id, notifyClicked); });
        made = radio;
        break;
    }
    case gcontrolKind::groupBox: made = new QGroupBox(withoutMnemonics(text), parent); break;
    case gcontrolKind::listBox: {
        auto* list = new QListWidget(parent);
        list->setSortingEnabled(c.style & ctlSorted);
        // A click moves the current line before it selects it, where the arrow keys select it
        // first: the dialog hears of the change once the line is both, as listCurrent reads it.
        auto waiting = std::make_shared<bool>(false);
        QObject::connect(list, &QListWidget::currentRowChanged, [this, id, list, waiting](int row) {
            *waiting = row >= 0 && !list->item(row)->isSelected();
            if (!*waiting)
                OnControlNotify(id, notifySelectionChanged);
        });
        QObject::connect(list, &QListWidget::itemSelectionChanged, [this, id, waiting] {
            if (!*waiting)
                return;
            *waiting = false;
            OnControlNotify(id, notifySelectionChanged);
        });
        QObject::connect(list, &QListWidget::itemDoubleClicked, [this, id] { OnControlNotify(id, notifyDoubleClicked); });
        made = list;
        break;
    }
    case gcontrolKind::comboBox: {
        auto* combo = new QComboBox(parent);
        QObject::connect(combo, &QComboBox::currentIndexChanged, [this, id] { OnControlNotify(id, notifySelectionChanged); });
        if (c.style & ctlEditable) {
            combo->setEditable(true);
            // The program decides what joins the list, not Enter in the field.
            combo->setInsertPolicy(QComboBox::NoInsert);
            combo->setCompleter(nullptr);
            QObject::connect(combo->lineEdit(), &QLineEdit::textEdited, [this, id] { OnControlNotify(id, notifyEditChanged); });
        }
        made = combo;
        break;
    }
    case gcontrolKind::icon: {
        QStyle::StandardPixmap which = text == QStringLiteral("#32513")   ? QStyle::SP_MessageBoxCritical
                                       : text == QStringLiteral("#32514") ? QStyle::SP_MessageBoxQuestion
                                       : text == QStringLiteral("#32515") ? QStyle::SP_MessageBoxWarning
                                                                          : QStyle::SP_MessageBoxInformation;
        auto* icon = new QLabel(parent);
        const int side = QApplication::style()->pixelMetric(QStyle::PM_MessageBoxIconSize);
        icon->setPixmap(QApplication::style()->standardIcon(which).pixmap(side, side));
        icon->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        made = icon;
        break;
    }
    case gcontrolKind::spinButton: made = new spinArrows(parent, [this, id](uint32_t code) { OnControlNotify(id, code); }); break;
    case gcontrolKind::custom: {
        const gwindowClassInfo* info = findWindowClass(c.className ? c.className : "");
        if (!info) {
            std::fprintf(stderr, "morvik: dialog %u names the unknown window class \"%s\"\n", source.id,
                         c.className ? c.className : "");
            return nullptr;
        }
        auto* custom = new gwindowWidget(parent);
        custom->windowClass = info;
        custom->controlId = id;
        custom->windowStyle = wsChild | ((c.style & ctlTabStop) ? wsTabStop : 0);
        custom->setWindowTitle(text);
        if (c.style & ctlTabStop)
            custom->setFocusPolicy(Qt::StrongFocus);
        made = custom;
        break;
    }
    }
    grect place = gqtLayer::mapDialogRect({c.x, c.y, c.x + c.cx, c.y + c.cy});
    if (auto* combo = qobject_cast<QComboBox*>(made)) {
        // A template gives a combo box the height of its dropped-down list: the box keeps its
        // natural height and the list shows the rows that fit the rest.
        int boxHeight = combo->sizeHint().height();
        int rowHeight = std::max(1, combo->fontMetrics().height());
        combo->setMaxVisibleItems(std::max(1, (place.height() - boxHeight) / rowHeight));
        place.bottom = place.top + boxHeight;
    }
    made->setGeometry(place.left, place.top, place.width(), place.height());
    made->setEnabled(!(c.style & ctlDisabled));
    made->setVisible(!(c.style & ctlHidden));
    if (!(c.style & ctlTabStop) && c.kind != gcontrolKind::custom)
        made->setFocusPolicy(c.kind == gcontrolKind::edit || c.kind == gcontrolKind::listBox || c.kind == gcontrolKind::comboBox
                                 ? Qt::ClickFocus
                                 : Qt::NoFocus);
    return made;
}

bool gdialog::build(bool modal)
{
    if (widget)
        return false;
    const bool child = source.style & dlgChild;
    // A dialog made over no window belongs to the console's main window, as the desktop's
    // dialogs belong to their application's: it stays above it and is centred on it.
    gwindow* owner = parentWindow ? parentWindow : applicationMainWindow();
    QWidget* parentWidget = owner && owner->qwidget() ? owner->qwidget()->window() : nullptr;
    if (!parentWindow && parentWidget && !parentWidget->isVisible())
        parentWidget = nullptr;
    if (child && !(parentWindow && parentWindow->clientWidget()))
        return false;
    if (child)
        parentWidget = parentWindow->clientWidget();
    // A window of its own is centred where the console's dialogs are, but owned by none.
    QWidget* const centredOn = parentWidget;
    if (ownWindow && !child)
        parentWidget = nullptr;
    auto* dialogWidget = new gdialogWidget(parentWidget);
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (!(source.style & dlgNoSystemMenu))
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    dialogWidget->setWindowFlags(child ? Qt::Widget : flags);
    if (child)
        dialogWidget->hide();
    dialogWidget->setWindowTitle(templateText(source.caption));
    grect size = gqtLayer::mapDialogRect({0, 0, source.cx, source.cy});
    dialogWidget->setFixedSize(size.width(), size.height());
    if ((source.style & dlgCentered) && !child) {
        QRect over = centredOn                          ? centredOn->frameGeometry()
                     : QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                        : QRect(0, 0, size.width(), size.height());
        dialogWidget->move(over.center() - QPoint(size.width() / 2, size.height() / 2));
    }
    dialogWidget->setModal(modal);
    if (modal && parentOnly && parentWidget && !child)
        dialogWidget->setWindowModality(Qt::WindowModal);
    dialogWidget->windowStyle = child ? wsChild : wsPopup | wsCaption | ((source.style & dlgNoSystemMenu) ? 0 : wsSysMenu);
    widget = dialogWidget;
    QButtonGroup* radioGroup = nullptr;
    std::vector<QWidget*> madeInOrder;
    auto* keys = new dialogKeys(this, dialogWidget);
    dialogWidget->installEventFilter(keys);
    for (const gcontrolTemplate& c : source.controls) {
        QWidget* made = makeControl(c, radioGroup);
        if (!made) {
            widget = nullptr;
            controls.clear();
            delete dialogWidget;
            return false;
        }
        made->installEventFilter(keys);
        controls[c.id] = made;
        madeInOrder.push_back(made);
    }
    giveLabelsTheirShortcuts(madeInOrder);
    markDefaultButton();
    widget = nullptr;
    ownsWidget = true;
    endRequested = false;
    endResult = 0;
    attachWidget(dialogWidget);
    OnInitDialog();
    return true;
}

int64_t gdialog::doModal()
{
    if (!prepareModal())
        return -1;
    return runPreparedModal();
}

bool gdialog::prepareModal() { return build(true); }

int64_t gdialog::runPreparedModal()
{
    refuseModalUnderLock("a modal dialog");
    if (!widget)
        return -1;
    if (!endRequested) {
        if (hookInForce()) {
            modalHook hook = hookInForce();
            widget->show();
            hook(*this);
            if (!endRequested)
                endDialog(2);
        } else {
            modalRunning = true;
            static_cast<QDialog*>(widget)->exec();
            modalRunning = false;
        }
    }
    int64_t r = endResult;
    controls.clear();
    destroyWindow();
    return r;
}

bool gdialog::createModeless()
{
    if (!build(false))
        return false;
    if (widget && !endRequested && !(source.style & dlgChild)) {
        keepAboveWindow();
        widget->show();
        // Showing a window without a parent may give it the active window as its transient
        // parent: the window asked for is put back.
        keepAboveWindow();
    }
    return widget != nullptr;
}

namespace {
// Raises the dialog again each time the window it is kept above is clicked or becomes active:
// a window manager may raise a modal window over its transients (openbox does), and a dialog
// covered so takes the clicks and the keys meant for the one beneath. The window manager
// raises the window on the press before the program gets it: this raise comes after.
class keptAbove : public QObject {
public:
    static constexpr const char* name = "keptAbove";
    keptAbove(QWidget* dialog, QWidget* over) : QObject(dialog), dialog(dialog), over(over) { setObjectName(name); }
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        const QEvent::Type type = e->type();
        const bool pressed = type == QEvent::MouseButtonPress || type == QEvent::NonClientAreaMouseButtonPress;
        if (!pressed && type != QEvent::WindowActivate)
            return false;
        if (!over || !dialog->isVisible() || !watched->isWidgetType())
            return false;
        // A press that reaches the widget under it and then its parents raises each time: no harm.
        if (type == QEvent::WindowActivate ? watched == over : static_cast<QWidget*>(watched)->window() == over)
            dialog->raise();
        return false;
    }

private:
    QWidget* dialog;
    QPointer<QWidget> over;
};
}

void gdialog::keepAboveWindow()
{
    if (!ownWindow || !widget)
        return;
    QWidget* over = above && above->qwidget() && above->qwidget()->isVisible() ? above->qwidget()->window() : nullptr;
    widget->winId();
    if (QWindow* own = widget->windowHandle())
        own->setTransientParent(over ? over->windowHandle() : nullptr);
    // Every press of the application's is looked at: one in a child of that window is the
    // window's too.
    if (over && !widget->findChild<QObject*>(QString::fromLatin1(keptAbove::name), Qt::FindDirectChildrenOnly))
        QCoreApplication::instance()->installEventFilter(new keptAbove(widget, over));
}

void gdialog::clickedInside()
{
    // A window of its own takes the keys on a click anywhere in it, as its title bar gives
    // them, whatever the window manager does with a click in a window's client area.
    if (ownWindow && widget && !(source.style & dlgChild) && !widget->isActiveWindow())
        widget->activateWindow();
}

void gdialog::endDialog(int64_t r)
{
    endRequested = true;
    endResult = r;
    if (!widget)
        return;
    if (modalRunning) {
        auto* d = static_cast<gdialogWidget*>(widget);
        d->allowDone = true;
        d->done(static_cast<int>(r));
        d->allowDone = false;
    } else {
        widget->hide();
    }
}

QWidget* gdialog::item(uint32_t controlId) const
{
    auto it = controls.find(controlId);
    return it == controls.end() ? nullptr : it->second;
}

bool gdialog::replaceItem(uint32_t controlId, QWidget* widget)
{
    auto it = controls.find(controlId);
    if (it == controls.end() || !widget)
        return false;
    QWidget* old = it->second;
    widget->setParent(old->parentWidget());
    widget->setGeometry(old->geometry());
    widget->setEnabled(old->isEnabled());
    widget->setFocusPolicy(old->focusPolicy());
    widget->stackUnder(old);
    QWidget::setTabOrder(old, widget);
    for (QLabel* label : old->parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        if (label->buddy() == old)
            label->setBuddy(widget);
    widget->setVisible(!old->isHidden());
    it->second = widget;
    delete old;
    return true;
}

gstr gdialog::itemText(uint32_t controlId) const
{
    QWidget* w = item(controlId);
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return fromQString(e->text());
    if (auto* e = qobject_cast<QPlainTextEdit*>(w))
        return fromQString(e->toPlainText());
    if (auto* l = qobject_cast<QLabel*>(w))
        return fromQString(withoutMnemonics(l->text()));
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return fromQString(b->text());
    if (auto* g = qobject_cast<QGroupBox*>(w))
        return fromQString(g->title());
    if (auto* c = qobject_cast<QComboBox*>(w))
        return fromQString(c->currentText());
    if (w)
        return fromQString(w->windowTitle());
    return gstr();
}

void gdialog::setItemText(uint32_t controlId, const gstr& text)
{
    QWidget* w = item(controlId);
    QString q = toQString(text);
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        // The cursor goes to the end, which a text wider than the field shows (where device paths
        // differ); a read-only field gives such a text whole as its tip, for it cannot be edited.
        e->setText(q);
        if (e->isReadOnly())
            e->setToolTip(fitsLineEdit(*e, q) ? QString() : q);
    } else if (auto* e = qobject_cast<QPlainTextEdit*>(w))
        e->setPlainText(q);
    else if (auto* l = qobject_cast<QLabel*>(w))
        l->setText(l->buddy() ? q : withoutMnemonics(q));
    else if (auto* b = qobject_cast<QAbstractButton*>(w))
        b->setText(q);
    else if (auto* g = qobject_cast<QGroupBox*>(w))
        g->setTitle(withoutMnemonics(q));
    else if (auto* c = qobject_cast<QComboBox*>(w))
        c->setEditText(q);
    else if (w)
        w->setWindowTitle(q);
}

bool gdialog::isChecked(uint32_t controlId) const
{
    auto* b = qobject_cast<QAbstractButton*>(item(controlId));
    return b && b->isChecked();
}

void gdialog::checkItem(uint32_t controlId, bool checked)
{
    if (auto* b = qobject_cast<QAbstractButton*>(item(controlId)))
        b->setChecked(checked);
}

void gdialog::enableItem(uint32_t controlId, bool enable)
{
    if (QWidget* w = item(controlId))
        w->setEnabled(enable);
}

void gdialog::showItem(uint32_t controlId, bool show)
{
    if (QWidget* w = item(controlId))
        w->setVisible(show);
}

grect gdialog::itemRect(uint32_t controlId) const
{
    QWidget* w = item(controlId);
    if (!w)
        return {};
    const QRect g = w->geometry();
    return {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}

void gdialog::moveItem(uint32_t controlId, const grect& place)
{
    if (QWidget* w = item(controlId))
        w->setGeometry(place.left, place.top, place.width(), place.height());
}

void gdialog::tabPageAfterItem(uint32_t controlId, const gdialog& page)
{
    QWidget* after = item(controlId);
    if (!after)
        return;
    for (const gcontrolTemplate& c : page.source.controls)
        if (QWidget* w = page.item(c.id); w && c.id != 0xffff) {
            QWidget::setTabOrder(after, w);
            after = w;
        }
}

void gdialog::focusItem(uint32_t controlId)
{
    if (QWidget* w = item(controlId))
        w->setFocus(Qt::OtherFocusReason);
}

void gdialog::selectItemText(uint32_t controlId)
{
    if (auto* e = qobject_cast<QLineEdit*>(item(controlId))) {
        e->home(false);
        e->selectAll();
    }
}

void gdialog::resizeClient(int32_t cx, int32_t cy)
{
    if (widget)
        widget->setFixedSize(std::max(cx, int32_t{1}), std::max(cy, int32_t{1}));
}

void gdialog::setDefaultId(uint32_t controlId)
{
    defaultButton = controlId;
    markDefaultButton();
}

// The default button is drawn as such, so that Enter's target can be seen; Enter itself stays
// the dialog manager's (dialogKey).
void gdialog::markDefaultButton()
{
    for (auto& c : controls)
        if (auto* b = qobject_cast<QPushButton*>(c.second))
            b->setDefault(c.first == defaultButton);
}

// A static text's shortcut moves the focus to the next control in tab order, as its "&" says;
// a text with nothing after it to take the focus shows no shortcut.
void gdialog::giveLabelsTheirShortcuts(const std::vector<QWidget*>& inOrder)
{
    for (size_t i = 0; i < inOrder.size(); ++i) {
        auto* label = qobject_cast<QLabel*>(inOrder[i]);
        if (!label)
            continue;
        const gcontrolTemplate& t = source.controls[i];
        QString text = templateText(t.text);
        if (withoutMnemonics(text) == text)
            continue;
        for (size_t j = i + 1; j < inOrder.size(); ++j) {
            if (!(source.controls[j].style & ctlTabStop))
                continue;
            label->setText(text);
            label->setBuddy(inOrder[j]);
            break;
        }
    }
}

bool gdialog::dialogKey(int qtKey, QWidget* receiver)
{
    if (source.style & dlgChild)
        if (auto* owner = dynamic_cast<gdialog*>(parentWindow))
            return owner->dialogKey(qtKey, receiver);
    if (qtKey == Qt::Key_Escape) {
        OnControlNotify(2, notifyClicked);
        return true;
    }
    if (qtKey != Qt::Key_Return && qtKey != Qt::Key_Enter)
        return false;
    // The control the key was typed in has the focus.
    QWidget* focus = receiver && receiver != widget ? receiver : widget ? widget->focusWidget() : nullptr;
    if (qobject_cast<QPlainTextEdit*>(focus))
        return false; // a text of several lines takes its own Enter
    uint32_t target = defaultButton;
    if (qobject_cast<QPushButton*>(focus))
        for (auto& c : controls)
            if (c.second == focus)
                target = c.first;
    QWidget* button = item(target);
    if (button && !button->isEnabled())
        return true;
    OnControlNotify(target, notifyClicked);
    return true;
}
