#pragma once

#include <QList>
#include <QString>

// The pages of the seller console, in their fixed order.
enum class MenuPage {
    statistika,
    tashkilotMalumoti,
    mahsulotlarRoyxati,
    mahsulotQoshish,
    zaxira,
    buyurtmalar,
    yangiBuyurtmaBilanIshlash,
    haridorlar,
    hisobotlar,
    profilMalumotlari,
    parolniAlmashtirish,
    tolovKartalari,
    yordamchi,
};

// The value's name as written in the code ("statistika", "tolovKartalari", ...).
// clang-format off
inline QString menuPageName(MenuPage page) {
    switch (page) {
    case MenuPage::statistika: return QStringLiteral("statistika");
    case MenuPage::tashkilotMalumoti: return QStringLiteral("tashkilotMalumoti");
    case MenuPage::mahsulotlarRoyxati: return QStringLiteral("mahsulotlarRoyxati");
    case MenuPage::mahsulotQoshish: return QStringLiteral("mahsulotQoshish");
    case MenuPage::zaxira: return QStringLiteral("zaxira");
    case MenuPage::buyurtmalar: return QStringLiteral("buyurtmalar");
    case MenuPage::yangiBuyurtmaBilanIshlash: return QStringLiteral("yangiBuyurtmaBilanIshlash");
    case MenuPage::haridorlar: return QStringLiteral("haridorlar");
    case MenuPage::hisobotlar: return QStringLiteral("hisobotlar");
    case MenuPage::profilMalumotlari: return QStringLiteral("profilMalumotlari");
    case MenuPage::parolniAlmashtirish: return QStringLiteral("parolniAlmashtirish");
    case MenuPage::tolovKartalari: return QStringLiteral("tolovKartalari");
    case MenuPage::yordamchi: return QStringLiteral("yordamchi");
    }
    return {};
}
// clang-format on

// Every value, in order.
inline const QList<MenuPage> &allMenuPages() {
    static const QList<MenuPage> pages{
        MenuPage::statistika,
        MenuPage::tashkilotMalumoti,
        MenuPage::mahsulotlarRoyxati,
        MenuPage::mahsulotQoshish,
        MenuPage::zaxira,
        MenuPage::buyurtmalar,
        MenuPage::yangiBuyurtmaBilanIshlash,
        MenuPage::haridorlar,
        MenuPage::hisobotlar,
        MenuPage::profilMalumotlari,
        MenuPage::parolniAlmashtirish,
        MenuPage::tolovKartalari,
        MenuPage::yordamchi,
    };
    return pages;
}
