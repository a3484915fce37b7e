/*
 * Declares the profile screen's widget, its read-only accessors, and the state it keeps between
 * provider updates. The dropdown choices are optionals that stay empty until chosen or filled from
 * the profile. The media state is split into server photos and video still shown, server photo ids
 * marked for deletion, and newly picked files; a save sends all of these, and an accepted save
 * resets them. Widgets are created in the constructor and owned through Qt parents, except the
 * uploader, which _buildMedia creates on its first call.
 */
#pragma once

#include "core/services/picked_file.h"
#include "features/auth/data/models/user_model.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class AppButton;
class AppInput;
class MediaUploader;
class ProfileDropdown;
class ProfileProvider;
class QFrame;
class QStackedWidget;
class QVBoxLayout;

// The seller's organisation profile as one form: organisation and activity type, founding date, map
// location, region and district, requisites, photos and video, and a Save button. Its data comes from
// ProfileProvider, whose notifications refresh it; what the user typed stays while the page lives.
class SettingsProfileScreen : public QWidget {
    Q_OBJECT
public:
    explicit SettingsProfileScreen(QWidget *parent = nullptr);
    ~SettingsProfileScreen() override;

    // The form's parts, for tests and for the screen reader's names.
    AppInput *legalNameField() const { return m_name; }
    AppInput *foundingDateField() const { return m_foundingYear; }
    AppInput *locationField() const { return m_location; }
    AppInput *addressField() const { return m_address; }
    AppInput *innField() const { return m_inn; }
    AppInput *mfoField() const { return m_mfo; }
    AppInput *phoneField() const { return m_phone; }
    AppInput *directorField() const { return m_director; }
    ProfileDropdown *categoryDropdown() const { return m_category; }
    ProfileDropdown *activityDropdown() const { return m_activity; }
    ProfileDropdown *regionDropdown() const { return m_region; }
    ProfileDropdown *districtDropdown() const { return m_district; }
    AppButton *saveButton() const { return m_save; }
    MediaUploader *mediaUploader() const { return m_media; }
    bool isShowingPlaceholder() const;
    bool isSaving() const { return m_isSaving; }

    std::optional<qint64> selectedCategoryId() const { return m_selectedCategoryId; }
    std::optional<qint64> selectedActivityTypeId() const { return m_selectedActivityTypeId; }
    std::optional<qint64> selectedRegionId() const { return m_selectedRegionId; }
    std::optional<qint64> selectedDistrictId() const { return m_selectedDistrictId; }
    const QList<qint64> &deletedImageIds() const { return m_deletedImageIds; }
    const QList<PickedFile> &newImages() const { return m_newImages; }
    const std::optional<PickedFile> &newVideo() const { return m_newVideo; }
    const QList<QVariantMap> &existingImages() const { return m_existingImages; }
    const std::optional<QString> &existingVideoUrl() const { return m_existingVideoUrl; }

    // The founding date as the date picker writes it: "YYYY-MM-DD".
    static QString dateText(const QDate &date);

private:
    QCoro::Task<> _initData();
    QCoro::Task<> _fillProfileData(UserProfile profile);
    QFrame *_buildSectionContainer(const QString &title, const QList<QWidget *> &controls);
    void _onRegionChanged(std::optional<qint64> regionId);
    void _selectDate();
    void _openMap();
    QCoro::Task<> _saveProfile();
    void _buildMedia();
    void refresh();

    // Obtained once from Providers and never reseated; each refresh() reads its lists and flags.
    ProfileProvider &m_provider;
    QStackedWidget *m_stack;
    QWidget *m_form;
    QWidget *m_placeholder;

    AppInput *m_name;
    AppInput *m_foundingYear;
    AppInput *m_location;
    AppInput *m_address;
    AppInput *m_inn;
    AppInput *m_mfo;
    AppInput *m_phone;
    AppInput *m_director;
    ProfileDropdown *m_category;
    ProfileDropdown *m_activity;
    ProfileDropdown *m_region;
    ProfileDropdown *m_district;
    QFrame *m_mediaPanel;
    QVBoxLayout *m_mediaBox;
    // Null until the first _buildMedia call, which the constructor makes.
    MediaUploader *m_media = nullptr;
    AppButton *m_save;

    std::optional<qint64> m_selectedCategoryId;
    std::optional<qint64> m_selectedActivityTypeId;
    // Also guards the district fetch in _fillProfileData: a change while the fetch runs stops that
    // district from being applied.
    std::optional<qint64> m_selectedRegionId;
    std::optional<qint64> m_selectedDistrictId;
    // Ids of server photos the user removed; they are sent with the update and cleared after an
    // accepted save.
    QList<qint64> m_deletedImageIds;
    QList<PickedFile> m_newImages;
    std::optional<PickedFile> m_newVideo;
    // Maps with "id" and "url" keys, as the uploader shows them. A removed entry leaves this list,
    // and its id joins m_deletedImageIds.
    QList<QVariantMap> m_existingImages;
    // Cleared as soon as a video is chosen or removed, so the server's video is no longer shown.
    std::optional<QString> m_existingVideoUrl;
    // True from the start of a save until it ends, while the screen lives; refresh() keeps the
    // button in its loading state meanwhile.
    bool m_isSaving = false;
};
