#pragma once

#include "features/product/presentation/pages/product_form_page.h"

#include <QPointer>
#include <qcoro/qcorotask.h>

class QStackedLayout;

// The page on which a seller publishes a new product: the media uploader on the left, the form on the
// right, the publish button enabled only for a complete form. It stays open after a publish, emptied.
//
// It rebuilds (on the next turn of the event loop, several requests making one rebuild) on every change
// of a field, the category, the photos or the video and on every notification of ProductProvider.
class ProductAddScreen : public ProductFormPage {
    Q_OBJECT
public:
    explicit ProductAddScreen(QWidget *parent = nullptr);
    ~ProductAddScreen() override;

    // The enabling rule of the publish button, as the last rebuild found it.
    bool isFormValid() const { return m_lastValid; }
    bool isShowingPlaceholder() const;

    // The form's button and its photo notice; null while the loading placeholder shows.
    AppButton *publishButton() const { return m_button; }
    QLabel *photoHint() const { return m_photoHint; }

    QCoro::Task<> _submitProduct();
    void _clearForm();

protected:
    void formChanged(FormChange change) override;

private:
    // Requests a rebuild; the rebuild itself runs once on the next turn of the event loop.
    void _updateState();
    void build();
    QWidget *_buildForm();
    QWidget *_buildShimmerLoading();
    bool _isFormValid();
    void storeTexts();
    // Takes the form off the page; its values stay in the page's state.
    void dropForm();

    QStackedLayout *m_stack;
    QWidget *m_placeholder = nullptr;
    QPointer<QWidget> m_form;
    bool m_buildScheduled = false;
    bool m_lastValid = false;
    bool m_mediaChanged = true;

    // The form's texts: they outlive the form's widgets across the loading placeholder.
    ProductFormTexts m_texts;
};
