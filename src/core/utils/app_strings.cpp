/*
 * Reads each account error text from the current translations at every call.
 */
#include "core/utils/app_strings.h"

#include "i18n/translations.h"

QString AppStrings::errorLogin() {
    return t().core.errorLogin;
}

QString AppStrings::errorRegister() {
    return t().core.errorRegister;
}

QString AppStrings::errorCode() {
    return t().core.errorCode;
}
