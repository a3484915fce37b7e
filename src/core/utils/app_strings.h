#pragma once

#include <QString>

// Error texts of the account calls, each read anew in the current interface language.
class AppStrings {
public:
    static QString errorLogin();
    static QString errorRegister();
    static QString errorCode();
};
