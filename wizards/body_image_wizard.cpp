// The dialog of the body and image wizards.
#include "wizards/body_image_wizard.h"

#include "platform/file_filters.h"
#include "platform/ini_file.h"
#include "platform/link_paths.h"
#include "platform/tag_attributes.h"
#include "platform/wait_cursor.h"
#include "platform/win_colors.h"
#include "wizards/body_image_output.h"
#include "wizards/gradient_panel.h"
#include "wizards/wizard_widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMovie>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace orv {

namespace {

// Runs one dialog with two sheets, one for a BODY tag and one for an IMG tag, each with a live
// preview. The constructor builds both sheets; SelectPage then shows one, and pcChange, which
// needs Call filled in and the page chosen, loads the settings, the recent lists and an edited
// tag's attributes. Edits reach the previews through signals, and the state flags tell the user's
// own choices from those the code makes. OK collects the fields into a value struct, has the tag
// text built from it, stores the recent lists and closes once the text is written.
const QString kLastImages = QStringLiteral("Lastimages");
const QString kPictureFilter = QStringLiteral("Image files (*.gif;*.jpg;*.jpeg;*.png)|*.gif;*.jpg;*.jpeg;*.png");
constexpr int kThumbnailSize = 20;
// Names start 28 pixels in: the 20 of a thumbnail and a gap of 8.
constexpr int kTextIndent = kThumbnailSize + 8;
// The picked and the edited tag's colours go right below the first sixteen recent ones.
constexpr int kAddedColorIndex = 17;
constexpr int kSizeMaximum = 100000;

struct TDefaultColor {
    const char *list;
    qint32 color;
};
// What each list's "default" entry shows in the preview.
constexpr TDefaultColor kDefaults[] = {
    {"CCB1", 0xFFFFFF}, {"CCB2", 0x000000}, {"CCB3", 0xFF0000}, {"CCB4", 0x841454}, {"CCB5", 0x0000FF},
};

QPushButton *button(QWidget *parent, const char *name, const char *caption)
{
    auto *b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    // Buttons in a dialog are auto-default unless told otherwise, and a focused picker would then
    // take Enter away from Ok.
    b->setAutoDefault(false);
    // The pickers beside a field stay small.
    if (QLatin1String(caption) == QLatin1String("..."))
        b->setFixedWidth(b->fontMetrics().horizontalAdvance(b->text()) + 24);
    return b;
}

// Returns the widget with its own type, so creating, naming and storing fit in one expression. The
// names matter beyond display: Edit2Change and buildBodySheet find widgets by them.
template <class T>
T *named(T *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QLabel *label(QWidget *parent, const char *caption, QWidget *buddy)
{
    auto *l = new QLabel(QString::fromLatin1(caption), parent);
    l->setBuddy(buddy);
    return l;
}

QCheckBox *checkBox(QWidget *parent, const char *name, const char *caption, bool ticked = false)
{
    auto *box = named(new QCheckBox(QString::fromLatin1(caption), parent), name);
    box->setChecked(ticked);
    return box;
}

// The preview's own first picture: a light check, seen only until a picture is chosen.
QImage builtInPicture()
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(QColor(0xF0, 0xF0, 0xF0));
    QPainter painter(&image);
    painter.fillRect(0, 0, 8, 8, QColor(0xD8, 0xD8, 0xD8));
    painter.fillRect(8, 8, 8, 8, QColor(0xD8, 0xD8, 0xD8));
    return image;
}

// Starts from the widget's present palette, so the other colour roles stay as they are.
QPalette withBase(const QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, color);
    return palette;
}

} // namespace

TImageListDelegate::TImageListDelegate(QObject *parent, TPictureLoad load)
    : QStyledItemDelegate(parent), FLoad(std::move(load))
{
}

// Called from paint for an entry with no thumbnail yet. The result is stored in the model under
// the delegate's own roles, so later paints read it from there instead of loading the file again.
void TImageListDelegate::makeThumbnail(const QModelIndex &index) const
{
    const QString name = index.data(Qt::DisplayRole).toString();
    QPixmap thumbnail;
    // The tests on the text come before those that touch the disk, and a URL is never looked up as
    // a file.
    if (!name.isEmpty() && !IsUrl(name) && QFileInfo(name).isFile() && IsImageFile(name)) {
        TWaitCursor hourglass;
        const TLoadedPicture loaded = FLoad(name, QSize(kThumbnailSize, kThumbnailSize));
        if (!loaded.Picture.isNull()) {
            // The square gives thumbnails one size whatever the picture's shape. A picture of
            // 88x31 scales to 20x7 and is drawn at 0,6, with transparent rows above and below.
            QPixmap square(kThumbnailSize, kThumbnailSize);
            square.fill(Qt::transparent);
            const QImage scaled = loaded.Picture.scaled(kThumbnailSize, kThumbnailSize, Qt::KeepAspectRatio,
                                                        Qt::SmoothTransformation);
            QPainter painter(&square);
            painter.drawImage((kThumbnailSize - scaled.width()) / 2, (kThumbnailSize - scaled.height()) / 2, scaled);
            // The painter lets go of the pixmap before it is copied; copying one that is still
            // being painted on cannot simply share its data.
            painter.end();
            thumbnail = square;
        }
    }
    // A failure is recorded too, or a missing file would be tried again at each repaint.
    const int state = thumbnail.isNull() ? NoThumbnail : Made;
    QList<QAbstractItemModel *> models;
    for (QComboBox *list : FLists)
        models << list->model();
    // The painted model must be among those updated, even if SetLists was not given its list;
    // otherwise its entry would stay unmade.
    if (!models.contains(const_cast<QAbstractItemModel *>(index.model())))
        models.prepend(const_cast<QAbstractItemModel *>(index.model()));
    // The same entry of each list that shows it: made once for all of them.
    for (QAbstractItemModel *model : models) {
        // Entries are matched by row number alone, so lists that share thumbnails must hold the
        // same names in the same order. A shorter list has no such row and is passed over.
        const QModelIndex entry = model->index(index.row(), 0);
        if (!entry.isValid())
            continue;
        model->setData(entry, thumbnail, kThumbnail);
        model->setData(entry, state, kThumbnailState);
    }
}

void TImageListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const bool selected = option.state & QStyle::State_Selected;
    painter->fillRect(option.rect, option.palette.color(selected ? QPalette::Highlight : QPalette::Base));
    if (FDrawImages) {
        // Thumbnails are made on first paint, so entries nobody scrolls to cost no load.
        if (index.data(kThumbnailState).toInt() == NotMade)
            makeThumbnail(index);
        const QPixmap thumbnail = index.data(kThumbnail).value<QPixmap>();
        if (!thumbnail.isNull())
            painter->drawPixmap(option.rect.left(), option.rect.top() + (option.rect.height() - thumbnail.height()) / 2,
                                thumbnail);
    }
    // The indent stays when pictures are switched off, so names keep their place.
    const QRect textRect = option.rect.adjusted(kTextIndent, 0, 0, 0);
    painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter->setFont(option.font);
    const QString shown =
        option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideMiddle, textRect.width());
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

QSize TImageListDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The row is at least 22 pixels high, a thumbnail with two pixels to spare, and is widened by
    // the indent that paint adds before the name.
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(std::max(size.height(), kThumbnailSize + 2));
    size.setWidth(size.width() + kTextIndent);
    return size;
}

// Builds both sheets whichever tag is wanted. Nothing is read from Call here; that waits for
// pcChange.
TForm2::TForm2(QWidget *owner) : TWizardDialog(owner, kWizardHelpContext)
{
    setObjectName(QStringLiteral("TForm2"));
    auto *layout = new QVBoxLayout(this);
    pc = named(new QStackedWidget(this), "pc");
    bodysheet = buildBodySheet();
    ImageSheet = buildImageSheet();
    pc->addWidget(bodysheet);
    pc->addWidget(ImageSheet);
    layout->addWidget(pc);

    auto *bar = new QHBoxLayout;
    OkBtn = button(this, "OkBtn", "Ok");
    OkBtn->setDefault(true);
    CancelBtn = button(this, "CancelBtn", "Cancel");
    bar->addStretch();
    bar->addWidget(OkBtn);
    bar->addWidget(CancelBtn);
    layout->addLayout(bar);
    // The dialog follows its layout's size and cannot be resized by hand.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(OkBtn, &QPushButton::clicked, this, [this] { OkBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] {
        TWaitCursor hourglass;
        reject();
    });
}

TForm2::~TForm2()
{
    // The movie is created without a parent, so no widget deletes it. When done has run before,
    // FMovie is already null and this does nothing.
    stopMovie();
}

QComboBox *TForm2::imageList(QWidget *page, const char *name, const char *editName)
{
    auto *list = named(new QComboBox(page), name);
    MakeEditableCombo(*list);
    list->lineEdit()->setObjectName(QString::fromLatin1(editName));
    // Long names are elided in the list: the dialog fits on an 800 x 600 screen.
    list->setMinimumContentsLength(24);
    list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // The loader is reached when a thumbnail is needed, not when the list is built. The delegate
    // belongs to the list and goes with it.
    list->setItemDelegate(new TImageListDelegate(list, [this](const QString &path, QSize wanted) {
        return PictureLoader(path, wanted);
    }));
    return list;
}

// The page has no parent until the constructor adds it to pc, which then owns it. Until then the
// form's findChild cannot see its widgets, so lookups in here go through page.
QWidget *TForm2::buildBodySheet()
{
    auto *page = named(new QWidget, "bodysheet");
    auto *grid = new QGridLayout(page);
    ComboBox1 = imageList(page, "ComboBox1", "Edit1");
    Edit1 = ComboBox1->lineEdit();
    Button4 = button(page, "Button4", "...");
    grid->addWidget(label(page, "Background &image:", ComboBox1), 0, 0);
    grid->addWidget(ComboBox1, 0, 1, 1, 2);
    grid->addWidget(Button4, 0, 3);

    auto colourList = [&](QWidget *parent, const char *name) {
        auto *list = named(new TColorComboBox(parent), name);
        list->setMinimumContentsLength(14);
        return list;
    };
    CCB1 = colourList(page, "CCB1");
    grid->addWidget(label(page, "Background &color:", CCB1), 1, 0);
    grid->addWidget(CCB1, 1, 1, 1, 2);
    auto *btn1 = button(page, "BtnCCB1", "...");
    grid->addWidget(btn1, 1, 3);

    Colors = named(new QGroupBox(QStringLiteral("Colors"), page), "Colors");
    auto *colorGrid = new QGridLayout(Colors);
    // Each row points at the member that receives its list, so one loop can create the four lists
    // and fill CCB2 to CCB5.
    struct Row {
        const char *caption, *name;
        TColorComboBox **list;
    } rows[] = {{"&Text:", "CCB2", &CCB2}, {"&Link:", "CCB3", &CCB3}, {"&Visited link:", "CCB4", &CCB4},
                {"&Active link:", "CCB5", &CCB5}};
    int r = 0;
    for (const Row &row : rows) {
        *row.list = colourList(Colors, row.name);
        colorGrid->addWidget(label(Colors, row.caption, *row.list), r, 0);
        colorGrid->addWidget(*row.list, r, 1);
        // Named after its list, "Btn" before "CCB2" for instance; the connections below find the
        // button by that name.
        colorGrid->addWidget(button(Colors, (QByteArray("Btn") + row.name).constData(), "..."), r, 2);
        ++r;
    }
    grid->addWidget(Colors, 2, 0, 1, 4);

    ComboBox2 = named(new QComboBox(page), "ComboBox2");
    MakeEditableCombo(*ComboBox2);
    SetComboEntries(*ComboBox2, {QStringLiteral("Fixed"), QString()});
    Edit8 = named(new QLineEdit(page), "Edit8");
    Edit9 = named(new QLineEdit(page), "Edit9");
    Edit4 = named(new QLineEdit(page), "Edit4");
    Edit5 = named(new QLineEdit(page), "Edit5");
    grid->addWidget(label(page, "Background &properties:", ComboBox2), 3, 0);
    grid->addWidget(ComboBox2, 3, 1, 1, 3);
    grid->addWidget(label(page, "Left &margin:", Edit8), 4, 0);
    grid->addWidget(Edit8, 4, 1);
    grid->addWidget(label(page, "To&p margin:", Edit9), 4, 2);
    grid->addWidget(Edit9, 4, 3);
    grid->addWidget(label(page, "On&Load:", Edit4), 5, 0);
    grid->addWidget(Edit4, 5, 1, 1, 3);
    grid->addWidget(label(page, "On&Unload:", Edit5), 6, 0);
    grid->addWidget(Edit5, 6, 1, 1, 3);

    Panel3 = named(new TGradPan(page), "Panel3");
    Panel3->SetColor(RGBColor(255, 255, 255));
    Panel3->SetColorStart(RGBColor(0, 0, 255));
    Panel3->SetColorShadow(RGBColor(255, 255, 255));
    Panel3->SetBackGroundEffect(TGradPan::bdFlat);
    Panel3->SetTextEffect(TGradPan::tenone);
    Panel3->SetBevelOuter(TGradPan::bvLowered);
    Panel3->SetBitmap(builtInPicture());
    Panel3->setFixedSize(200, 180);
    auto *panelLayout = new QVBoxLayout(Panel3);
    panelLayout->setContentsMargins(14, 14, 14, 14);
    // The labels are children of the panel, so they show their colours against the background
    // being previewed.
    auto previewLabel = [&](const char *name, const char *caption, bool underline) {
        auto *l = named(new QLabel(QString::fromLatin1(caption), Panel3), name);
        if (underline) {
            QFont font = l->font();
            font.setUnderline(true);
            l->setFont(font);
        }
        panelLayout->addWidget(l);
        return l;
    };
    text = previewLabel("text", "Text", false);
    link = previewLabel("link", "Link", true);
    vlink = previewLabel("vlink", "Visited link", true);
    alink = previewLabel("alink", "Active link", true);
    panelLayout->addStretch();
    grid->addWidget(Panel3, 0, 4, 7, 1, Qt::AlignTop);
    AMCheckBox1 = checkBox(page, "AMCheckBox1", "Preview background image", true);
    grid->addWidget(AMCheckBox1, 7, 4);

    // The signal comes for typed text, for a picked entry and for setEditText alike. The list's
    // selection is put in step before the preview reads the text.
    connect(ComboBox1, &QComboBox::editTextChanged, this, [this] {
        syncSelection(ComboBox1);
        updateimg();
    });
    connect(AMCheckBox1, &QCheckBox::toggled, this, [this] { updateimg(); });
    connect(Button4, &QPushButton::clicked, this, [this] { pickPicture(ComboBox1); });
    for (TColorComboBox *list : {CCB1, CCB2, CCB3, CCB4, CCB5}) {
        connect(list, &QComboBox::currentIndexChanged, this, [this] { UpdateBodyPreview(); });
        // Relies on the "Btn" names given above: a list added to this loop needs a button named
        // the same way, or pick is null.
        auto *pick = page->findChild<QPushButton *>(QStringLiteral("Btn") + list->objectName());
        connect(pick, &QPushButton::clicked, this, [this, list] { BtnCCB1Click(list); });
    }
    return page;
}

QWidget *TForm2::buildImageSheet()
{
    auto *page = named(new QWidget, "ImageSheet");
    auto *columns = new QHBoxLayout(page);
    auto *left = named(new QWidget(page), "LeftPanel");
    auto *grid = new QGridLayout(left);
    grid->setContentsMargins(0, 0, 0, 0);
    columns->addWidget(left);

    ComboBox4 = imageList(left, "ComboBox4", "Edit11");
    Edit11 = ComboBox4->lineEdit();
    Button1 = button(left, "Button1", "...");
    grid->addWidget(label(left, "&Source:", ComboBox4), 0, 0);
    grid->addWidget(ComboBox4, 0, 1, 1, 3);
    grid->addWidget(Button1, 0, 4);
    Edit12CB = checkBox(left, "Edit12CB", "Low resolution source:");
    ComboBox5 = imageList(left, "ComboBox5", "Edit12");
    Edit12 = ComboBox5->lineEdit();
    Button3 = button(left, "Button3", "...");
    grid->addWidget(Edit12CB, 1, 0);
    grid->addWidget(ComboBox5, 1, 1, 1, 3);
    grid->addWidget(Button3, 1, 4);

    CheckBox1 = checkBox(left, "CheckBox1", "Width:", true);
    SpinEdit1 = named(new TSpinField(left), "SpinEdit1");
    SpinEdit2 = named(new TSpinField(left), "SpinEdit2");
    for (TSpinField *field : {SpinEdit1, SpinEdit2}) {
        field->SetRange(0, kSizeMaximum);
        field->SetValue(0);
    }
    grid->addWidget(CheckBox1, 2, 0);
    // Connected to clicked rather than toggled, so only the user's click clears the flag. When
    // updateimg2 changes the box through setChecked, its own note that it did so survives.
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { FSizeUnticked = false; });
    grid->addWidget(SpinEdit1, 2, 1);
    grid->addWidget(label(left, "&Height:", SpinEdit2), 2, 2);
    grid->addWidget(SpinEdit2, 2, 3);

    // A null edit marks the one row whose value is a combo box. Each box must be named after its
    // value with "CB" added, as Edit2 and Edit2CB, because Edit2Change finds it that way.
    struct Optional {
        const char *box, *caption, *value;
        QCheckBox **check;
        QLineEdit **edit;
    } const optionals[] = {{"Edit2CB", "Alt. Text:", "Edit2", &Edit2CB, &Edit2},
                           {"ComboBox3CB", "Alignment:", "ComboBox3", &ComboBox3CB, nullptr},
                           {"Edit3CB", "Border:", "Edit3", &Edit3CB, &Edit3},
                           {"Edit7CB", "VSpace:", "Edit7", &Edit7CB, &Edit7},
                           {"Edit10CB", "HSpace:", "Edit10", &Edit10CB, &Edit10},
                           {"Edit6CB", "Usemap:", "Edit6", &Edit6CB, &Edit6}};
    int row = 3;
    for (const Optional &o : optionals) {
        *o.check = checkBox(left, o.box, o.caption);
        grid->addWidget(*o.check, row, 0);
        QWidget *value;
        if (o.edit) {
            *o.edit = named(new QLineEdit(left), o.value);
            QLineEdit *edit = *o.edit;
            connect(edit, &QLineEdit::textChanged, this, [this, edit] { Edit2Change(edit); });
            value = edit;
        } else {
            ComboBox3 = named(new QComboBox(left), o.value);
            MakeEditableCombo(*ComboBox3);
            SetComboEntries(*ComboBox3, {"Top", "Middle", "Bottom", "Left", "Right", "Texttop", "Absmiddle",
                                         "Absbottom", "Baseline"});
            connect(ComboBox3, &QComboBox::editTextChanged, this, [this] { Edit2Change(ComboBox3); });
            value = ComboBox3;
        }
        grid->addWidget(value, row, 1, 1, 4);
        ++row;
    }
    Edit3->setText(QStringLiteral("0"));
    // Ticked by hand: the sheet is not in the dialog yet, so the Edit2Change that the line above
    // sets off finds no box to tick.
    Edit3CB->setChecked(true);
    CheckBox7 = checkBox(left, "CheckBox7", "ISMAP");
    grid->addWidget(CheckBox7, row, 0);
    grid->setRowStretch(row + 1, 1);

    auto *right = new QVBoxLayout;
    ScrollBox1 = named(new QScrollArea(page), "ScrollBox1");
    ScrollBox1->setFixedSize(260, 240);
    ScrollBox1->setAlignment(Qt::AlignCenter);
    Image2 = named(new QLabel, "Image2");
    Image2->setAlignment(Qt::AlignCenter);
    ScrollBox1->setWidget(Image2);
    // The label keeps its own size, so a picture larger than the box gets scroll bars instead of
    // being squeezed.
    ScrollBox1->setWidgetResizable(false);
    // A label has no double-click signal, so eventFilter catches the event for it.
    Image2->installEventFilter(this);
    Label5 = named(new QLabel(QStringLiteral("Double click on the preview image to reassign width and height values."),
                              page),
                   "Label5");
    Label5->setWordWrap(true);
    Label5->setFixedWidth(260);
    right->addWidget(ScrollBox1);
    right->addWidget(Label5);
    right->addStretch();
    columns->addLayout(right);

    Edit2->installEventFilter(this);
    connect(ComboBox4, &QComboBox::editTextChanged, this, [this] {
        syncSelection(ComboBox4);
        updateimg2();
    });
    connect(ComboBox5, &QComboBox::editTextChanged, this, [this] {
        syncSelection(ComboBox5);
        // This box is named after the edit, not after ComboBox5, so it is kept in step here and
        // not by Edit2Change.
        Edit12CB->setChecked(!Edit12->text().isEmpty());
    });
    connect(Button1, &QPushButton::clicked, this, [this] { pickPicture(ComboBox4); });
    connect(Button3, &QPushButton::clicked, this, [this] { pickPicture(ComboBox5); });
    for (TSpinField *field : {SpinEdit1, SpinEdit2}) {
        // The inner edit's signal covers values set by code as well as typed ones, so the red mark
        // follows both.
        connect(field->findChild<QLineEdit *>(), &QLineEdit::textChanged, this, [this] { checkSizes(); });
        field->OnEdited = [this] { sizeTyped(); };
    }
    return page;
}

// Comes before pcChange, which sets up whichever sheet is current.
void TForm2::SelectPage(const QString &page)
{
    ShowStackedPage(pc, page);
}

// Prepares the dialog for one call: splits an edited tag into FAttributes, reads the switches from
// the settings file, then fills the visible sheet alone.
void TForm2::pcChange()
{
    if (!Call.IsNewTag)
        SplitTagAttributes(Call.ExchangeText, FAttributes);
    Call.Result = -1;
    const TIniFile ini(Call.IniFileName);
    FUseColorName = ini.ReadBool(QStringLiteral("General"), QStringLiteral("usecolorname"), true);
    FDrawImages = ini.ReadBool(QStringLiteral("General"), QStringLiteral("drawimages"), true);
    {
        // Blocked so that restoring the tick does not run updateimg before the sheet has its
        // values.
        const QSignalBlocker quiet(AMCheckBox1);
        AMCheckBox1->setChecked(ini.ReadBool(QStringLiteral("Bodyexpert"), QStringLiteral("showbackimg"), true));
    }
    for (QComboBox *list : {ComboBox1, ComboBox4, ComboBox5})
        static_cast<TImageListDelegate *>(list->itemDelegate())->SetDrawImages(FDrawImages);
    if (pc->currentWidget() == bodysheet)
        setUpBodySheet();
    else
        setUpImageSheet();
}

// Fills the lists first and the tag's values second, since choosing a colour needs its entry in
// the list. Fields are read through TakeAttribute; bodyOk later hands on whatever FAttributes
// still holds.
void TForm2::setUpBodySheet()
{
    LoadCustomColors(Call.IniFileName);
    static_cast<TImageListDelegate *>(ComboBox1->itemDelegate())->SetLists({ComboBox1});
    const QList<TColorListItem> history = LoadColorHistory(Call.IniFileName);
    {
        // Filling passes the first entry through the edit: no preview of it.
        const QSignalBlocker quiet(ComboBox1);
        SetComboEntries(*ComboBox1, ReadRecentList(Call.IniFileName, kLastImages));
    }
    TColorComboBox *lists[] = {CCB1, CCB2, CCB3, CCB4, CCB5};
    for (int i = 0; i < 5; ++i) {
        // Blocked so the lists do not redraw the preview one by one while half of them are still
        // empty; one update follows at the end.
        const QSignalBlocker quiet(lists[i]);
        lists[i]->SetColors(history);
        // The defaults are paired with the lists by position, so kDefaults and this array must
        // keep the same order. The entry goes in at 0 and is selected, so an untouched list writes
        // no attribute.
        lists[i]->InsertColor(0, {QStringLiteral("default"), kDefaults[i].color});
        lists[i]->setCurrentIndex(0);
    }
    if (!Call.IsNewTag) {
        ComboBox1->setEditText(
            ResolveDocumentPath(TakeAttribute(FAttributes, QStringLiteral("background")), Call.DocumentFileName));
        const char *names[] = {"bgcolor", "text", "link", "vlink", "alink"};
        for (int i = 0; i < 5; ++i) {
            const QString value = TakeAttribute(FAttributes, QString::fromLatin1(names[i]));
            // An absent attribute leaves "default" selected.
            if (value.isEmpty())
                continue;
            // The colour is added before it is selected, so IndexOfName finds an entry even for
            // one the history does not hold.
            AddColorToCombos(value, HtmlColorToColor(value));
            lists[i]->setCurrentIndex(lists[i]->IndexOfName(value));
        }
        ComboBox2->setEditText(TakeAttribute(FAttributes, QStringLiteral("bgproperties")));
        Edit8->setText(TakeAttribute(FAttributes, QStringLiteral("leftmargin")));
        Edit9->setText(TakeAttribute(FAttributes, QStringLiteral("topmargin")));
        Edit4->setText(TakeAttribute(FAttributes, QStringLiteral("onload")));
        Edit5->setText(TakeAttribute(FAttributes, QStringLiteral("onunload")));
    }
    // Needed for a new tag, whose lists were filled with their signals blocked. For an edited tag
    // updateimg returns at once if the background's name was already previewed.
    UpdateBodyPreview();
    updateimg();
    ComboBox1->setFocus();
}

void TForm2::setUpImageSheet()
{
    // Each delegate knows both lists, so a thumbnail made while one is open is ready in the other.
    // This works because both are filled from the same images below.
    static_cast<TImageListDelegate *>(ComboBox4->itemDelegate())->SetLists({ComboBox4, ComboBox5});
    static_cast<TImageListDelegate *>(ComboBox5->itemDelegate())->SetLists({ComboBox5, ComboBox4});
    const QStringList images = ReadRecentList(Call.IniFileName, kLastImages);
    for (QComboBox *list : {ComboBox4, ComboBox5}) {
        // Filling passes the first entry through the edit: no preview of it.
        const QSignalBlocker quiet(list);
        SetComboEntries(*list, images);
    }
    if (!Call.IsNewTag) {
        // The source first: its preview fills the sizes and the text, which the tag's own values then replace.
        ComboBox4->setEditText(
            ResolveDocumentPath(TakeAttribute(FAttributes, QStringLiteral("src")), Call.DocumentFileName));
        ComboBox5->setEditText(
            ResolveDocumentPath(TakeAttribute(FAttributes, QStringLiteral("lowsrc")), Call.DocumentFileName));
        // Set even when the tag has no ALT: that clears the name and size the preview has just put
        // there, and so unticks the box.
        Edit2->setText(TakeAttribute(FAttributes, QStringLiteral("alt")));
        const QString width = TakeAttribute(FAttributes, QStringLiteral("width"));
        const QString height = TakeAttribute(FAttributes, QStringLiteral("height"));
        // A missing WIDTH or HEIGHT keeps the number the preview filled in.
        if (!width.isEmpty())
            SpinEdit1->SetText(width);
        if (!height.isEmpty())
            SpinEdit2->SetText(height);
        // Follows the fields and not the tag: a tag without sizes whose picture was found still
        // ends up ticked, with the picture's size.
        CheckBox1->setChecked(SizeFieldSet(SpinEdit1->Text()) || SizeFieldSet(SpinEdit2->Text()));
        // The box now stands as decided here, so updateimg2 must not tick it just because a
        // picture is found later.
        FSizeUnticked = false;
        // Keeps updateimg2 from unticking the box when the picture is missing but the tag states a
        // size.
        FSizeGiven = !width.isEmpty() || !height.isEmpty();
        ComboBox3->setEditText(TakeAttribute(FAttributes, QStringLiteral("align")));
        const QString border = TakeAttribute(FAttributes, QStringLiteral("border"));
        // Without a BORDER the field keeps the "0" it was built with, and its box is ticked below.
        if (!border.isEmpty())
            Edit3->setText(border);
        Edit7->setText(TakeAttribute(FAttributes, QStringLiteral("vspace")));
        Edit10->setText(TakeAttribute(FAttributes, QStringLiteral("hspace")));
        Edit6->setText(TakeAttribute(FAttributes, QStringLiteral("usemap")));
        CheckBox7->setChecked(TakeFlagAttribute(FAttributes, QStringLiteral("ismap")));
        // An empty value sends no change: each box still follows its text.
        for (QWidget *value : QList<QWidget *>{Edit2, ComboBox3, Edit3, Edit7, Edit10, Edit6})
            Edit2Change(value);
        Edit12CB->setChecked(!Edit12->text().isEmpty());
    }
    Edit11->setFocus();
}

// Gives the colour to all the lists, not just the one it was picked for, and skips those that
// already hold the name. With "default" at 0 and sixteen recent colours at 1 to 16, index 17 is
// the first place after them.
void TForm2::AddColorToCombos(const QString &name, qint32 color)
{
    for (TColorComboBox *list : {CCB1, CCB2, CCB3, CCB4, CCB5})
        if (list->IndexOfName(name) < 0) {
            // The current entry stays current: the list follows it.
            const QSignalBlocker quiet(list);
            list->InsertColor(kAddedColorIndex, {name, color});
        }
}

// Takes the selected entry's colour, then that of "default", and white if the list has neither, so
// the preview gets a colour even from an empty list.
qint32 TForm2::ComboColorOrDefault(TColorComboBox *list) const
{
    const int selected = list->currentIndex();
    const int fallback = list->IndexOfName(QStringLiteral("default"));
    if (selected >= 0)
        return list->ColorAt(selected);
    if (fallback >= 0)
        return list->ColorAt(fallback);
    return 0xFFFFFF;
}

// Recolours the panel and its four labels from the current choices. It reads the lists afresh and
// keeps nothing, so calling it once too often does no harm.
void TForm2::UpdateBodyPreview()
{
    Panel3->SetColorStart(ComboColorOrDefault(CCB1));
    const std::pair<QLabel *, TColorComboBox *> labels[] = {{text, CCB2}, {link, CCB3}, {vlink, CCB4}, {alink, CCB5}};
    for (const auto &[shown, list] : labels) {
        QPalette palette = shown->palette();
        palette.setColor(QPalette::WindowText, ColorToQColor(ComboColorOrDefault(list)));
        shown->setPalette(palette);
    }
}

// Turns a field's text into a file the preview can load, or into an empty string for an empty
// text, a URL, a missing file or one that is no picture. Callers need test only for empty.
QString TForm2::pictureFile(const QString &name) const
{
    if (name.isEmpty() || IsUrl(name))
        return QString();
    const QString file = ResolveDocumentPath(name, Call.DocumentFileName);
    return QFileInfo(file).isFile() && IsImageFile(file) ? file : QString();
}

// Shows the background picture tiled on the panel, or the plain colour. FLastPreviewed keeps the
// same name from being loaded twice.
void TForm2::updateimg()
{
    if (!AMCheckBox1->isChecked()) {
        Panel3->SetBackGroundEffect(TGradPan::bdFlat);
        // Forgotten so that ticking the box again loads the same name anew.
        FLastPreviewed.clear();
        return;
    }
    const QString name = Edit1->text();
    if (name == FLastPreviewed)
        return;
    // Noted before the load, so a name that fails is not tried again until the text changes or the
    // box is toggled.
    FLastPreviewed = name;
    QImage picture;
    if (const QString file = pictureFile(name); !file.isEmpty()) {
        TWaitCursor hourglass;
        picture = PictureLoader(file, QSize()).Picture;
    }
    // A name that is no picture shows the colour alone, not the last picture.
    if (picture.isNull()) {
        Panel3->SetBackGroundEffect(TGradPan::bdFlat);
        return;
    }
    Panel3->SetBitmap(picture);
    Panel3->SetBackGroundEffect(TGradPan::bdTileImage);
}

void TForm2::stopMovie()
{
    if (!FMovie)
        return;
    FMovie->stop();
    // The label drops its pointer before the movie is deleted, and the member is cleared so that a
    // second call finds nothing to do.
    Image2->setMovie(nullptr);
    delete FMovie;
    FMovie = nullptr;
}

// Loads the source picture and lets the size fields, their box and the alt text follow it. A name
// with no usable picture clears the preview but keeps the numbers already in the fields.
void TForm2::updateimg2()
{
    const QString name = Edit11->text();
    if (name == FLastPreviewed)
        return;
    FLastPreviewed = name;
    stopMovie();
    TLoadedPicture loaded;
    const QString file = pictureFile(name);
    if (!file.isEmpty()) {
        TWaitCursor hourglass;
        loaded = PictureLoader(file, QSize());
    }
    // The loader may report a size without a picture. The pixel count below is worked out in 64
    // bits, since 100000 x 100000 is 10,000,000,000 and does not fit an int.
    const QSize size = loaded.OriginalSize;
    // Too big to preview: its size is still the picture's.
    const bool tooBig = loaded.Picture.isNull() && size.isValid() &&
                        qint64(size.width()) * size.height() > kPictureMaxPixels;
    if (loaded.Picture.isNull() && !tooBig) {
        Image2->clear();
        Image2->adjustSize();
        // An invalid size tells checkSizes to mark nothing red and restoreSizes to change nothing.
        FPictureSize = QSize();
        // Unlike the background, a name that failed is forgotten, so the next call with it looks
        // for the file again.
        FLastPreviewed.clear();
        // No size to write: a WIDTH and HEIGHT of 0 would hide the picture. A
        // size the user or the tag gave stays, for a picture not here yet.
        if (CheckBox1->isChecked() && !FSizeGiven && !SizeFieldSet(SpinEdit1->Text()) &&
            !SizeFieldSet(SpinEdit2->Text())) {
            CheckBox1->setChecked(false);
            FSizeUnticked = true;
        }
        checkSizes();
        return;
    }
    // The size the file states comes first; the loaded picture's own is used only when none was
    // reported.
    FPictureSize = size.isValid() ? size : loaded.Picture.size();
    // Ticks the box only if this method unticked it. A box the user unticked stays so, because the
    // click cleared the flag.
    if (FSizeUnticked) {
        CheckBox1->setChecked(true);
        FSizeUnticked = false;
    }
    if (tooBig) {
        Image2->clear();
    } else if (IsGifFile(file)) {
        // An animated picture is played from its file, and CacheNone keeps its frames from piling
        // up in memory.
        FMovie = new QMovie(file, QByteArray("gif"));
        FMovie->setCacheMode(QMovie::CacheNone);
        Image2->setMovie(FMovie);
        FMovie->start();
    } else {
        Image2->setPixmap(QPixmap::fromImage(loaded.Picture));
    }
    // The scroll area does not size its widget, so the label is given the picture's size here, and
    // none at all for one too big to show.
    Image2->resize(tooBig ? QSize(0, 0) : loaded.Picture.size());
    // A newly found picture replaces the numbers in the fields, typed ones included.
    SpinEdit1->SetValue(FPictureSize.width());
    SpinEdit2->SetValue(FPictureSize.height());
    // The switch counts as on when the settings lack it. The text is replaced for each new
    // picture, so an images/logo.gif of 88x31 gives "logo.gif 88x31".
    if (TIniFile(Call.IniFileName).ReadBool(QStringLiteral("General"), QStringLiteral("namesizeasalttext"), true)) {
        Edit2CB->setChecked(true);
        Edit2->setText(NameSizeAltText(name, FPictureSize));
    }
    checkSizes();
}

// Marks a field red when its whole number is not the picture's: 90 for a picture 88 wide is red,
// while "50%" is not. Without a picture there is nothing to compare.
void TForm2::checkSizes()
{
    const std::pair<TSpinField *, int> fields[] = {{SpinEdit1, FPictureSize.width()},
                                                    {SpinEdit2, FPictureSize.height()}};
    for (const auto &[field, value] : fields) {
        const bool red = FPictureSize.isValid() && SizeDiffers(field->Text(), value);
        // An empty palette removes the field's own colours, so it takes the inherited ones again.
        field->setPalette(red ? withBase(field, Qt::red) : QPalette());
    }
}

void TForm2::sizeTyped()
{
    FSizeGiven = true;
    // Unticked for want of a size, which the user now gave.
    if (FSizeUnticked && (SizeFieldSet(SpinEdit1->Text()) || SizeFieldSet(SpinEdit2->Text()))) {
        CheckBox1->setChecked(true);
        FSizeUnticked = false;
    }
}

// Puts the picture's size back after the user changed it; a double click on the preview leads
// here.
void TForm2::restoreSizes()
{
    if (!FPictureSize.isValid())
        return;
    SpinEdit1->SetValue(FPictureSize.width());
    SpinEdit2->SetValue(FPictureSize.height());
}

// Ticks the box beside a value while the value has text, and unticks it when emptied. The box is
// found by name, so Edit7 leads to Edit7CB.
void TForm2::Edit2Change(QWidget *sender)
{
    auto *box = findChild<QCheckBox *>(sender->objectName() + QStringLiteral("CB"));
    if (!box)
        return;
    QString value;
    if (auto *combo = qobject_cast<QComboBox *>(sender))
        value = combo->currentText();
    else if (auto *edit = qobject_cast<QLineEdit *>(sender))
        value = edit->text();
    box->setChecked(!value.isEmpty());
}

// Returning true ends the event here. For the alt text this makes a double click select the whole
// text instead of the one word a line edit would take.
bool TForm2::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == Image2) {
            restoreSizes();
            return true;
        }
        if (watched == Edit2) {
            Edit2->selectAll();
            return true;
        }
    }
    return TWizardDialog::eventFilter(watched, event);
}

// Keeps the list's current entry in step with the edit: typing a full entry selects it, and typing
// away from the current entry drops the selection. The text the user sees is meant to stay the
// same.
void TForm2::syncSelection(QComboBox *list)
{
    // Selecting or clearing an entry can change the edit's text and so call this again from
    // within; the flag ends that inner call.
    if (FSyncing)
        return;
    FSyncing = true;
    const QString typed = list->currentText();
    const int current = list->currentIndex();
    if (current < 0) {
        // Only a whole entry in the same case counts as equal, and characters such as * stand for
        // themselves.
        const int equal = list->findText(typed, Qt::MatchFixedString | Qt::MatchCaseSensitive);
        if (equal >= 0 && !typed.isEmpty()) {
            // Selecting the entry leaves the edit as the user has it: the cursor, and a completion's selected rest.
            QLineEdit *edit = list->lineEdit();
            const int cursor = edit->cursorPosition(), start = edit->selectionStart(),
                      length = edit->selectionLength();
            list->setCurrentIndex(equal);
            // A cursor at the selection's start means it was made backwards, and a negative length
            // restores it so. With "lo" typed and "go.gif" completed, start is 2 and length 6:
            // selecting from 8 by -6 leaves the cursor at 2, where typing goes on.
            if (length > 0 && cursor == start)
                edit->setSelection(start + length, -length);
            else if (length > 0)
                edit->setSelection(start, length);
            else
                edit->setCursorPosition(cursor);
        }
    } else if (list->itemText(current) != typed) {
        // The selection goes; what was typed stays.
        ClearComboSelection(*list);
    }
    FSyncing = false;
}

// Made at the first pick and then reused; as a child of the form it is deleted with it.
QColorDialog &TForm2::colorDialog()
{
    if (!ColorDialog)
        ColorDialog = named(new QColorDialog(this), "ColorDialog");
    return *ColorDialog;
}

// Starts the colour dialog from the list's present colour. If it is cancelled, the list and the
// preview stay as they are.
void TForm2::BtnCCB1Click(TColorComboBox *list)
{
    qint32 color = ComboColorOrDefault(list);
    QString name;
    if (!PickHtmlColor(colorDialog(), FUseColorName, color, name))
        return;
    // A colour already listed under this name is selected where it stands, without a second entry.
    if (list->IndexOfName(name) < 0)
        AddColorToCombos(name, color);
    list->setCurrentIndex(list->IndexOfName(name));
    UpdateBodyPreview();
}

void TForm2::pickPicture(QComboBox *list)
{
    // The dialog opens in the folder of the field's picture. An empty field or a URL has no such
    // folder, so the document's own is used.
    const QString target = ResolveDocumentPath(list->currentText(), Call.DocumentFileName);
    QString folder = QFileInfo(target.isEmpty() || IsUrl(target) ? Call.DocumentFileName : target).path();
    // The field may name a folder that does not exist; the document's folder is the fallback.
    if (!QFileInfo(folder).isDir())
        folder = QFileInfo(Call.DocumentFileName).path();
    QFileDialog dialog(this, Translate(QStringLiteral("Open")), folder);
    dialog.setObjectName(QStringLiteral("OpenPictureDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(QtFileFilters(kPictureFilter));
    if (!target.isEmpty() && !IsUrl(target))
        dialog.selectFile(QFileInfo(target).fileName());
    // The preview holds still while the dialog is open.
    if (FMovie)
        FMovie->setPaused(true);
    const bool chosen = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    if (FMovie)
        FMovie->setPaused(false);
    // Set after the movie resumes, because the new name makes updateimg2 delete that movie.
    // Through the edit's signal a chosen file gets the same preview and ticks as a typed name.
    if (chosen)
        list->setEditText(dialog.selectedFiles().constFirst());
}

// Gathers the body sheet into plain values, builds the tag, then stores the recent pictures and
// colours. The colour lists hand over their text as shown, and BodyTagOutput leaves out "default".
void TForm2::bodyOk(TWizardText &output)
{
    TBodyTagValues values;
    values.BgColor = CCB1->currentText();
    values.Text = CCB2->currentText();
    values.Link = CCB3->currentText();
    values.VLink = CCB4->currentText();
    values.ALink = CCB5->currentText();
    // An empty field stays an empty value, which writes no attribute, instead of going through
    // MakeLinkPath.
    if (!Edit1->text().isEmpty())
        values.Background = MakeLinkPath(Call.IniFileName, Call.DocumentFileName, Edit1->text());
    values.BgProperties = ComboBox2->currentText();
    values.LeftMargin = Edit8->text();
    values.TopMargin = Edit9->text();
    values.OnLoad = Edit4->text();
    values.OnUnload = Edit5->text();
    values.IsNewTag = Call.IsNewTag;
    values.Remaining = FAttributes.Entries();
    output = BodyTagOutput(values);
    // Uses the edit's text and not the link made from it, since the recent list keeps full file
    // names only.
    const QStringList images = RecentImages(ComboEntries(*ComboBox1), Edit1->text());
    WriteSettings([&](TIniFile &ini) {
        WriteRecentList(ini.FileName(), kLastImages, images);
        SaveCustomColors(ini.FileName());
        // One list is enough for the history, as AddColorToCombos gives a new colour to all five.
        SaveColorHistory(CCB1->Colors(), ini.FileName());
    });
}

// Does the same for the image sheet. Values are handed over with their boxes' ticks, and
// ImageTagOutput decides what is written.
void TForm2::imageOk(TWizardText &output)
{
    auto checked = [](QCheckBox *box, const QString &value) { return TCheckedAttribute{box->isChecked(), value}; };
    TImageTagValues values;
    values.Src = MakeLinkPath(Call.IniFileName, Call.DocumentFileName, Edit11->text());
    values.LowSrc = checked(Edit12CB, MakeLinkPath(Call.IniFileName, Call.DocumentFileName, Edit12->text()));
    values.IsMap = CheckBox7->isChecked();
    values.SizeTicked = CheckBox1->isChecked();
    values.Width = SpinEdit1->Text();
    values.Height = SpinEdit2->Text();
    values.Alt = checked(Edit2CB, Edit2->text());
    values.Align = checked(ComboBox3CB, ComboBox3->currentText());
    values.Border = checked(Edit3CB, Edit3->text());
    values.VSpace = checked(Edit7CB, Edit7->text());
    values.HSpace = checked(Edit10CB, Edit10->text());
    values.UseMap = checked(Edit6CB, Edit6->text());
    values.Remaining = FAttributes.Entries();
    output = ImageTagOutput(values);
    // Only the source joins the recent pictures; a low resolution source does not.
    const QStringList images = RecentImages(ComboEntries(*ComboBox4), Edit11->text());
    WriteSettings([&](TIniFile &ini) { WriteRecentList(ini.FileName(), kLastImages, images); });
}

void TForm2::OkBtnClick()
{
    TWizardText output;
    {
        // The hourglass covers the building and saving alone, and is gone before WriteOutput runs.
        TWaitCursor hourglass;
        if (pc->currentWidget() == bodysheet)
            bodyOk(output);
        else
            imageOk(output);
    }
    // If the text could not be written, the dialog stays open with its values, though the recent
    // lists are already saved.
    if (WriteOutput(output.Text, output.Split))
        accept();
}

// QDialog sends both accept and reject through here, which makes it the one place for the work at
// closing. The movie is stopped first so that it does not play on in a hidden dialog.
void TForm2::done(int result)
{
    stopMovie();
    const bool shown = AMCheckBox1->isChecked();
    // Kept on every way out, Cancel and the close box included.
    WriteSettings([shown](TIniFile &ini) {
        ini.WriteBool(QStringLiteral("Bodyexpert"), QStringLiteral("showbackimg"), shown);
    });
    TWizardDialog::done(result);
}

// Hands the dialog out as its base type, so a caller can create it without knowing TForm2.
TWizardDialog *CreateForm2(QWidget *owner)
{
    return new TForm2(owner);
}

} // namespace orv
