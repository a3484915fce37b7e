#pragma once

#include <QString>
#include <QWidget>

class QLineEdit;

// The change-password form of the seller console. It has no behaviour: nothing typed is read, kept or
// sent, and its buttons do nothing (the service offers no change-password call).
class SettingsPasswordScreen : public QWidget {
    Q_OBJECT
public:
    // The address shown in the login field: a fixed value of the build.
    static constexpr const char *kLoginEmail = "user@example.com";

    explicit SettingsPasswordScreen(QWidget *parent = nullptr);

private:
    struct FieldOptions {
        QString hint;
        QString initialValue;
        bool isPassword = false;
    };
    QWidget *_buildFormItem(QWidget *parent, const QString &label, QLineEdit *field);
    QLineEdit *_buildTextField(QWidget *parent, const FieldOptions &options);
};
