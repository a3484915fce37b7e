/*
 * Runs the profile form. A stack holds the shimmer placeholder and the form, and refresh() picks
 * between them by the provider's loading flag and redraws the four dropdowns from the provider's
 * lists and the selected ids. Every provider change calls refresh(), so the lists follow the
 * provider while typed texts and selections stay in this widget. The first fill happens one
 * event-loop turn after construction: from the provider's profile when it and the categories are
 * present, otherwise after a load. Saving checks the dropdowns, builds the text fields with
 * ProfileForm, and sends them with the picked and removed media, which _buildMedia keeps in step
 * with the MediaUploader.
 */
#include "features/profile/presentation/pages/settings_profile_screen.h"

#include "core/providers/providers.h"
#include "core/router/navigator.h"
#include "core/utils/app_clock.h"
#include "core/utils/app_colors.h"
#include "core/utils/css_color.h"
#include "core/utils/detached.h"
#include "core/utils/message_helper.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_input.h"
#include "core/widgets/custom_refresh_button.h"
#include "core/widgets/lists/flex_column.h"
#include "core/widgets/location_picker_screen.h"
#include "core/widgets/map/map_pin.h"
#include "core/widgets/media_uploader.h"
#include "core/widgets/notices/overlay_dialog.h"
#include "core/widgets/success_feedback_overlay.h"
#include "features/profile/presentation/pages/profile_form.h"
#include "features/profile/presentation/pages/profile_shimmer.h"
#include "features/profile/presentation/provider/profile_provider.h"
#include "features/profile/presentation/widgets/profile_dropdown.h"
#include "i18n/translations.h"

#include <QCalendarWidget>
#include <QDate>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>

namespace {
// A calendar drawn in white: the suffix of the founding date field.
QIcon calendarIcon() {
    // 40 × 40 device pixels at ratio 2 make a 20 × 20 logical icon, and the drawing below uses
    // logical coordinates inside that square.
    QPixmap pixmap(QSize(40, 40));
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(AppColors::whiteAt(0.85), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(3, 4.5, 14, 12.5), 2, 2);
    p.drawLine(QPointF(3, 8.5), QPointF(17, 8.5));
    p.drawLine(QPointF(7, 2.5), QPointF(7, 5.5));
    p.drawLine(QPointF(13, 2.5), QPointF(13, 5.5));
    p.setPen(Qt::NoPen);
    p.setBrush(AppColors::whiteAt(0.85));
    // A 3 × 2 grid of day dots, 3.5 apart across and 3 apart down, below the header line at 8.5.
    for (int row = 0; row < 2; ++row) {
        for (int col = 0; col < 3; ++col)
            p.drawEllipse(QPointF(6.5 + col * 3.5, 11.5 + row * 3), 0.9, 0.9);
    }
    return QIcon(pixmap);
}

// The map pin, white: the suffix of the location field.
QIcon pinIcon() {
    QPixmap pixmap(QSize(40, 40));
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    MapPin::paint(p, QPointF(10, 18), 16, AppColors::whiteAt(0.85));
    return QIcon(pixmap);
}

// The MediaUploader's form of a server photo. The removal handler in _buildMedia reads the "id"
// back, and removeOne finds the entry by comparing whole maps.
QVariantMap imageEntry(const ProfileImage &image) {
    return {{QStringLiteral("id"), image.id}, {QStringLiteral("url"), image.url}};
}
} // namespace

SettingsProfileScreen::SettingsProfileScreen(QWidget *parent)
    : QWidget(parent)
    , m_provider(Providers::of<ProfileProvider>())
    , m_stack(new QStackedWidget(this)) {
    setObjectName(QStringLiteral("settingsProfileScreen"));
    const auto &texts = t().profile;
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_stack);

    // Added first, so the placeholder is the stack's current page until refresh() chooses.
    m_placeholder = ProfileShimmer::build(m_stack);
    m_stack->addWidget(m_placeholder);

    m_form = new QWidget(m_stack);
    m_form->setObjectName(QStringLiteral("settingsProfileForm"));
    m_stack->addWidget(m_form);
    auto *column = new QVBoxLayout(m_form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Header: the title and the refresh button.
    auto *header = new QHBoxLayout;
    auto *title = new QLabel(texts.profileDetails, m_form);
    title->setObjectName(QStringLiteral("settingsProfileTitle"));
    title->setTextFormat(Qt::PlainText);
    title->setProperty("textStyle", QStringLiteral("pageTitle"));
    header->addWidget(title, 1);
    // The button is the page's child: the page is there whenever it is pressed.
    auto *refreshButton = new CustomRefreshButton([this] { return _initData(); }, m_form);
    refreshButton->setObjectName(QStringLiteral("settingsProfileRefresh"));
    header->addWidget(refreshButton);
    column->addLayout(header);
    column->addSpacing(20);

    // The fields.
    auto input = [this](const QString &label, const QString &name) {
        auto *field = new AppInput(label, QString(), 1, {}, AppInputKeyboard::text, m_form);
        field->setObjectName(name);
        field->field()->setAccessibleName(label);
        return field;
    };
    m_category = new ProfileDropdown(texts.orgTypeLabel, m_form);
    m_category->setObjectName(QStringLiteral("profileCategory"));
    m_activity = new ProfileDropdown(texts.activityTypeLabel, m_form);
    m_activity->setObjectName(QStringLiteral("profileActivity"));
    m_foundingYear = input(texts.foundingYear, QStringLiteral("profileFoundingYear"));
    m_foundingYear->setSuffixButton(calendarIcon(), texts.foundingYear, [this] { _selectDate(); });
    m_location = input(texts.location, QStringLiteral("profileLocation"));
    m_location->setSuffixButton(pinIcon(), t().locationPicker.title, [this] { _openMap(); });
    m_region = new ProfileDropdown(texts.regionLabel, m_form);
    m_region->setObjectName(QStringLiteral("profileRegion"));
    m_district = new ProfileDropdown(texts.districtLabel, m_form);
    m_district->setObjectName(QStringLiteral("profileDistrict"));
    m_name = input(texts.legalName, QStringLiteral("profileLegalName"));
    m_address = input(texts.legalAddress, QStringLiteral("profileLegalAddress"));
    m_inn = input(texts.inn, QStringLiteral("profileInn"));
    m_mfo = input(texts.mfo, QStringLiteral("profileMfo"));
    // Free text like the others: a stored phone written in any form is sent back as it stands.
    m_phone = input(texts.phone, QStringLiteral("profilePhone"));
    m_director = input(texts.directorName, QStringLiteral("profileDirector"));

    // Each dropdown only records the chosen id and redraws; nothing is sent until Save.
    connect(m_category, &ProfileDropdown::chosen, this, [this](qint64 id) {
        m_selectedCategoryId = id;
        refresh();
    });
    connect(m_activity, &ProfileDropdown::chosen, this, [this](qint64 id) {
        m_selectedActivityTypeId = id;
        refresh();
    });
    // The region goes through _onRegionChanged, because changing it also drops the district and
    // needs a new district list.
    connect(m_region, &ProfileDropdown::chosen, this, [this](qint64 id) { _onRegionChanged(id); });
    connect(m_district, &ProfileDropdown::chosen, this, [this](qint64 id) {
        m_selectedDistrictId = id;
        refresh();
    });

    // The row of two parts, 3 : 2, each as wide as its share (the panels' titles wrap inside it).
    auto *row = new QHBoxLayout;
    row->setSpacing(20);
    auto *leftPart = new FlexColumn(m_form);
    leftPart->setObjectName(QStringLiteral("profileLeftPart"));
    auto *left = new QVBoxLayout(leftPart);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(20);
    left->addWidget(
        _buildSectionContainer(texts.orgInfo, {m_category, m_activity, m_foundingYear, m_location}));
    left->addWidget(_buildSectionContainer(
        texts.orgDetails, {m_region, m_district, m_name, m_address, m_inn, m_mfo, m_phone, m_director}));
    left->addStretch(1);
    auto *rightPart = new FlexColumn(m_form);
    rightPart->setObjectName(QStringLiteral("profileRightPart"));
    auto *right = new QVBoxLayout(rightPart);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(20);
    m_mediaPanel = new QFrame(m_form);
    m_mediaPanel->setObjectName(QStringLiteral("profileMediaPanel"));
    m_mediaPanel->setProperty("panel", QStringLiteral("glass"));
    m_mediaBox = new QVBoxLayout(m_mediaPanel);
    m_mediaBox->setContentsMargins(20, 20, 20, 20);
    right->addWidget(m_mediaPanel);
    m_save = new AppButton(texts.save, {}, AppButtonVariant::primary, false, AppButton::kFill, 48, m_form);
    m_save->setObjectName(QStringLiteral("profileSave"));
    right->addWidget(m_save);
    right->addStretch(1);
    row->addWidget(leftPart, 3);
    row->addWidget(rightPart, 2);
    column->addLayout(row);

    // Connected before the first refresh(), so any later provider notification redraws the stack
    // and the dropdowns.
    connect(&m_provider, &ChangeNotifier::changed, this, &SettingsProfileScreen::refresh);
    // Creates the MediaUploader now, empty, so it sits in the media panel before any data arrives.
    _buildMedia();
    refresh();

    // After the first frame: the form from the loaded profile, else a load.
    QTimer::singleShot(0, this, [this] {
        // A profile together with non-empty categories is taken to mean the reference data is
        // already loaded, so the form is filled without a request.
        if (m_provider.profile() && !m_provider.categories().isEmpty())
            startDetached(_fillProfileData(*m_provider.profile()), QStringLiteral("Profile form"));
        else
            startDetached(_initData(), QStringLiteral("Profile load"));
    });
}

SettingsProfileScreen::~SettingsProfileScreen() = default;

// True while the stack shows the shimmer, which is when the last refresh() saw the provider
// loading.
bool SettingsProfileScreen::isShowingPlaceholder() const {
    return m_stack->currentWidget() == m_placeholder;
}

// The year, then the month and day padded to two digits, so 7 March 2005 gives "2005-03-07". The
// picker's range starts in 1900, so its years have four digits.
QString SettingsProfileScreen::dateText(const QDate &date) {
    return QString::number(date.year()) + u'-' +
           QStringLiteral("%1").arg(date.month(), 2, 10, QLatin1Char('0')) + u'-' +
           QStringLiteral("%1").arg(date.day(), 2, 10, QLatin1Char('0'));
}

QFrame *SettingsProfileScreen::_buildSectionContainer(const QString &title,
                                                      const QList<QWidget *> &controls) {
    // The counter is shared by all screens and never resets, so each panel built in the process
    // gets a new name: profileSection1, profileSection2 and so on.
    static int counter = 0;
    auto *panel = new QFrame(m_form);
    const QString name = QStringLiteral("profileSection") + QString::number(++counter);
    panel->setObjectName(name);
    panel->setProperty("panel", QStringLiteral("glass"));
    auto *box = new QVBoxLayout(panel);
    box->setContentsMargins(20, 20, 20, 20);
    box->setSpacing(0);
    auto *heading = new QLabel(title, panel);
    heading->setTextFormat(Qt::PlainText);
    heading->setWordWrap(true);
    heading->setStyleSheet(
        QStringLiteral("font-size: 16pt; font-weight: bold; color: white; background: transparent; "
                       "border: none;"));
    box->addWidget(heading);
    box->addSpacing(15);
    auto *divider = new QFrame(panel);
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("border: none; background-color: ") +
                           cssColor(AppColors::whiteAt(0.12)) + QStringLiteral(";"));
    box->addWidget(divider);
    box->addSpacing(15);
    // Reparenting moves each already-built control into this panel, so it is laid out and
    // destroyed with the panel.
    for (QWidget *control : controls) {
        control->setParent(panel);
        box->addWidget(control);
    }
    return panel;
}

void SettingsProfileScreen::refresh() {
    const auto &texts = t().profile;
    // While the provider loads, the placeholder shows, and the form stays built behind it with its
    // texts kept.
    m_stack->setCurrentWidget(m_provider.isLoading() ? m_placeholder : m_form);

    m_category->showChoices(ProfileDropdown::itemsOf(m_provider.categories()), m_selectedCategoryId,
                            texts.orgTypeHint);
    m_activity->showChoices(ProfileDropdown::itemsOf(m_provider.activityTypes()), m_selectedActivityTypeId,
                            texts.activityTypeHint);
    m_region->showChoices(ProfileDropdown::itemsOf(m_provider.regions()), m_selectedRegionId,
                          texts.regionHint);
    const bool districtsLoading = m_provider.isDistrictsLoading();
    // The hint is chosen in this order: loading first, then no region, then the normal hint. The
    // last argument is true in the first two cases.
    const QString districtHint = districtsLoading      ? texts.districtLoading
                                 : !m_selectedRegionId ? texts.selectRegionFirst
                                                       : texts.districtHint;
    m_district->showChoices(ProfileDropdown::itemsOf(m_provider.districts()), m_selectedDistrictId,
                            districtHint, !m_selectedRegionId || districtsLoading);

    m_save->setLoading(m_isSaving);
    // While a save runs, the button gets an empty handler, so no second save is started from it;
    // otherwise a press starts _saveProfile detached.
    if (m_isSaving)
        m_save->setOnPressed({});
    else
        m_save->setOnPressed([this] { startDetached(_saveProfile(), QStringLiteral("Profile save")); });
}

QCoro::Task<> SettingsProfileScreen::_initData() {
    // After the await, the QPointer tells whether the screen was destroyed meanwhile, and members
    // are touched only if it still exists.
    QPointer<SettingsProfileScreen> self(this);
    co_await m_provider.loadInitialData();
    if (!self)
        co_return;
    if (m_provider.profile())
        co_await _fillProfileData(*m_provider.profile());
}

// The profile is taken by value, so it lives in the coroutine frame across the district fetch,
// whatever the provider holds by then.
QCoro::Task<> SettingsProfileScreen::_fillProfileData(UserProfile profile) {
    QPointer<SettingsProfileScreen> self(this);
    m_name->setText(profile.organizationName.value_or(QString()));
    m_address->setText(profile.legalAddress.value_or(QString()));
    m_inn->setText(profile.inn.value_or(QString()));
    m_mfo->setText(profile.mfo.value_or(QString()));
    m_phone->setText(profile.contactPhone.value_or(QString()));
    m_director->setText(profile.directorName.value_or(QString()));
    m_foundingYear->setText(profile.foundingYear.value_or(QString()));
    // Without both coordinates, the location field keeps whatever text it had.
    if (profile.latitude && profile.longitude)
        m_location->setText(ProfileForm::locationText(*profile.latitude, *profile.longitude));
    m_selectedCategoryId = profile.organizationCategoryId;
    m_selectedActivityTypeId = profile.activityTypeId;
    m_existingImages.clear();
    for (const ProfileImage &image : profile.images)
        m_existingImages.append(imageEntry(image));
    m_existingVideoUrl = profile.videoUrl;
    _buildMedia();
    // With no region there is no district list to fetch, and the district selection is left as it
    // was.
    if (!profile.regionId) {
        refresh();
        co_return;
    }
    const qint64 regionId = *profile.regionId;
    m_selectedRegionId = regionId;
    // The texts and the region show before the district fetch is awaited.
    refresh();
    co_await m_provider.fetchDistricts(regionId);
    // Stops if the screen is gone, if the profile has no district, or if the user chose another
    // region while the fetch ran, so an old district is never put on a new region.
    if (!self || !profile.districtId || m_selectedRegionId != regionId)
        co_return;
    // The district is selected only if the fetched list contains it; otherwise it stays as it was.
    for (const District &district : m_provider.districts()) {
        if (district.id == *profile.districtId) {
            m_selectedDistrictId = district.id;
            refresh();
            break;
        }
    }
}

void SettingsProfileScreen::_onRegionChanged(std::optional<qint64> regionId) {
    // Ignores an empty id and a repeat of the current region, so choosing the same region again
    // keeps the district.
    if (!regionId || regionId == m_selectedRegionId)
        return;
    m_selectedRegionId = regionId;
    // A district belongs to one region, so the old choice is dropped before the new list arrives.
    m_selectedDistrictId.reset();
    refresh();
    // Not awaited; refresh() reads the district list each time the provider notifies.
    startDetached(m_provider.fetchDistricts(*regionId), QStringLiteral("Districts"));
}

void SettingsProfileScreen::_selectDate() {
    auto *dialog = new OverlayDialog(OverlayDialog::hostFor(this), QColor(0, 0, 0, 138));
    dialog->setObjectName(QStringLiteral("profileDateDialog"));
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("profileDateCard"));
    QColor ground = AppColors::glassBackground;
    // The glass colour made opaque, so the calendar card hides the page behind it.
    ground.setAlpha(255);
    card->setStyleSheet(
        QStringLiteral("#profileDateCard { background-color: ") + cssColor(ground) +
        QStringLiteral("; border-radius: 12px; }"
                       "QCalendarWidget QWidget { alternate-background-color: ") +
        cssColor(ground) +
        QStringLiteral("; }"
                       "QCalendarWidget QAbstractItemView { background-color: ") +
        cssColor(ground) + QStringLiteral("; color: white; selection-background-color: ") +
        cssColor(AppColors::selectionTeal) +
        QStringLiteral("; selection-color: white; }"
                       "QCalendarWidget QAbstractItemView:disabled { color: ") +
        cssColor(AppColors::whiteAt(0.3)) +
        QStringLiteral("; }"
                       "QCalendarWidget QToolButton { color: white; background: transparent; }"
                       "#qt_calendar_navigationbar { background-color: ") +
        cssColor(AppColors::darkGround) + QStringLiteral("; }"));
    auto *box = new QVBoxLayout(card);
    box->setContentsMargins(12, 12, 12, 12);
    auto *calendar = new QCalendarWidget(card);
    calendar->setObjectName(QStringLiteral("profileDateCalendar"));
    calendar->setAccessibleName(t().profile.foundingYear);
    const QDate today = AppClock::today();
    // Dates run from 1 January 1900 to today, and today is preselected.
    calendar->setDateRange(QDate(1900, 1, 1), today);
    calendar->setSelectedDate(today);
    calendar->setGridVisible(false);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar->setMinimumSize(360, 280);
    box->addWidget(calendar);
    dialog->setCard(card);
    dialog->setInitialFocus(calendar);
    QPointer<SettingsProfileScreen> self(this);
    // Shared by click and activation. It writes the date only if the screen still exists, and it
    // closes the dialog either way.
    auto pick = [self, dialog](const QDate &date) {
        if (self && date.isValid())
            self->m_foundingYear->setText(dateText(date));
        dialog->accept();
    };
    // The dialog is the connection's context, so these handlers go away with it.
    connect(calendar, &QCalendarWidget::clicked, dialog, pick);
    connect(calendar, &QCalendarWidget::activated, dialog, pick);
    dialog->open();
}

void SettingsProfileScreen::_openMap() {
    Navigator *nav = Navigator::of(this);
    // Without a navigator, the pin button does nothing.
    if (!nav)
        return;
    auto *picker = new LocationPickerScreen;
    // A picker that closes with no point leaves the field's text unchanged.
    connect(picker, &LocationPickerScreen::closed, this, [this](std::optional<QGeoCoordinate> point) {
        if (point)
            m_location->setText(ProfileForm::locationText(point->latitude(), point->longitude()));
    });
    nav->pushPage(picker);
}

QCoro::Task<> SettingsProfileScreen::_saveProfile() {
    QPointer<SettingsProfileScreen> self(this);
    const auto &texts = t().profile;
    // The screen is marked as saving and redrawn first, so the button shows loading and holds an
    // empty handler through the save. Each exit below that happens while the screen exists calls
    // stop().
    m_isSaving = true;
    refresh();
    auto stop = [this] {
        m_isSaving = false;
        refresh();
    };
    // All four dropdowns must have a choice; the texts themselves are not checked here.
    if (!m_selectedCategoryId || !m_selectedActivityTypeId || !m_selectedRegionId || !m_selectedDistrictId) {
        MessageHelper::showError(this, texts.fillAllFields);
        stop();
        co_return;
    }
    ProfileForm::Values values;
    values.legalName = m_name->text();
    values.legalAddress = m_address->text();
    values.phone = m_phone->text();
    values.director = m_director->text();
    values.inn = m_inn->text();
    values.mfo = m_mfo->text();
    values.foundingDate = m_foundingYear->text();
    values.location = m_location->text();
    values.categoryId = *m_selectedCategoryId;
    values.activityTypeId = *m_selectedActivityTypeId;
    values.regionId = *m_selectedRegionId;
    values.districtId = *m_selectedDistrictId;
    const std::optional<FormFields> fields = ProfileForm::buildFields(values);
    // buildFields fails only on an invalid location, and the error shown is the location field's
    // label.
    if (!fields) {
        MessageHelper::showError(this, texts.location);
        stop();
        co_return;
    }

    bool accepted = false;
    // Any std::exception from the update counts as not accepted.
    try {
        accepted = co_await m_provider.updateProfile(*fields, m_deletedImageIds, m_newImages, m_newVideo);
    } catch (const std::exception &) {
        accepted = false;
    }
    // If the screen was destroyed during the upload, nothing more is touched, not even m_isSaving.
    if (!self)
        co_return;
    if (accepted) {
        SuccessFeedbackOverlay::show(this, texts.profileSaved);
        // What was sent is on the server now: the picked media go, the server's come from the reloaded
        // profile, so a second save sends nothing twice.
        m_newImages.clear();
        m_newVideo.reset();
        m_deletedImageIds.clear();
        // The server's photos and video come from the provider's current profile; if it has none,
        // the old lists stay.
        if (const std::optional<UserProfile> &profile = m_provider.profile()) {
            m_existingImages.clear();
            for (const ProfileImage &image : profile->images)
                m_existingImages.append(imageEntry(image));
            m_existingVideoUrl = profile->videoUrl;
        }
        _buildMedia();
    } else {
        MessageHelper::showError(
            this, m_provider.errorMessage().value_or(QString::fromUtf8(ProfileProvider::kSaveError)));
    }
    stop();
}

void SettingsProfileScreen::_buildMedia() {
    // The uploader is made once; later calls only push the current media state into it.
    if (!m_media) {
        m_media = new MediaUploader(m_mediaPanel);
        m_mediaBox->addWidget(m_media);
        // Each callback stores the change and calls _buildMedia again, so the uploader always
        // shows what a save would send.
        m_media->setOnPhotosChanged([this](const QList<PickedFile> &files) {
            m_newImages = files;
            _buildMedia();
        });
        // Choosing or removing a video hides the server's; nothing asks the server to delete it.
        m_media->setOnVideoChanged([this](const std::optional<PickedFile> &file) {
            m_newVideo = file;
            m_existingVideoUrl.reset();
            _buildMedia();
        });
        m_media->setOnExistingPhotoRemoved([this](const QVariantMap &entry) {
            m_existingImages.removeOne(entry);
            if (entry.contains(QStringLiteral("id"))) {
                bool whole = false;
                // The id is read through its text, so a stored 42 gives "42" and then 42. An entry
                // whose id doesn't read as a whole number leaves the view but is not sent for
                // deletion.
                const qint64 id = entry.value(QStringLiteral("id")).toString().toLongLong(&whole);
                if (whole)
                    m_deletedImageIds.append(id);
            }
            _buildMedia();
        });
    }
    m_media->setMedia(m_newImages, m_newVideo, m_existingImages, m_existingVideoUrl);
}
