#include "core/services/translation_service.h"

#include "core/services/libre_translate_client.h"
#include "i18n/locale_settings.h"

#include <QDebug>
#include <QList>

namespace {

struct DictionaryEntry {
    const char *uz;
    const char *ru;
    const char *en;
    const char *zh;
};

// Regions (1-14), product categories (15-43), activity types (44-57), "all" and "select" (58, 59) and the
// two kinds of company (60-62). The order matters: the first match wins.
const DictionaryEntry kEntries[] = {
    {"Andijon viloyati", "Андижанская область", "Andijan Region", "安集延州"},
    {"Buxoro viloyati", "Бухарская область", "Bukhara Region", "布哈拉州"},
    {"Farg'ona viloyati", "Ферганская область", "Fergana Region", "费尔干纳州"},
    {"Jizzax viloyati", "Джизакская область", "Jizzakh Region", "吉扎克州"},
    {"Xorazm viloyati", "Хорезмская область", "Khorezm Region", "花拉子模州"},
    {"Namangan viloyati", "Наманганская область", "Namangan Region", "纳曼干州"},
    {"Navoiy viloyati", "Навоийская область", "Navoiy Region", "纳沃伊州"},
    {"Qashqadaryo viloyati", "Кашкадарьинская область", "Kashkadarya Region", "卡什卡达里亚州"},
    {"Samarqand viloyati", "Самаркандская область", "Samarkand Region", "撒马尔罕州"},
    {"Sirdaryo viloyati", "Сырдарьинская область", "Syrdarya Region", "锡尔河州"},
    {"Surxondaryo viloyati", "Сурхандарьинская область", "Surkhandarya Region", "苏尔汉河州"},
    {"Toshkent viloyati", "Ташкентская область", "Tashkent Region", "塔什干州"},
    {"Toshkent shahri", "город Ташкент", "Tashkent City", "塔什干市"},
    {"Qoraqalpog'iston Respublikasi", "Республика Каракалпакстан", "Republic of Karakalpakstan",
     "卡拉卡尔帕克斯坦共和国"},
    {"Don va un", "Зерно и мука", "Grain and Flour", "谷物和面粉"},
    {"Don va un mahsulotlari", "Зерно и мучные изделия", "Grain and Flour Products", "谷物和面粉制品"},
    {"Sut va sut mahsulotlari", "Молоко и молочные продукты", "Dairy Products", "乳制品"},
    {"Go'sht va go'sht mahsulotlari", "Мясо и мясные продукты", "Meat and Meat Products", "肉类和肉制品"},
    {"Meva va sabzavotlar", "Фрукты и овощи", "Fruits and Vegetables", "水果和蔬菜"},
    {"Baliq va dengiz mahsulotlari", "Рыба и морепродукты", "Fish and Seafood", "鱼类和海鲜"},
    {"Oziq-ovqat mahsulotlari", "Продукты питания", "Food Products", "食品"},
    {"Ichimliklar", "Напитки", "Beverages", "饮料"},
    {"Qandolatchilik mahsulotlari", "Кондитерские изделия", "Confectionery", "糖果制品"},
    {"Yog' va yog'li mahsulotlar", "Масло и масложировые продукты", "Oils and Fats", "油脂产品"},
    {"Ziravorlar va dorivor o'simliklar", "Специи и лекарственные растения", "Spices and Medicinal Plants",
     "香料和药材"},
    {"Konserva mahsulotlari", "Консервированные продукты", "Canned Products", "罐头食品"},
    {"Chorvachilik", "Животноводство", "Livestock", "畜牧业"},
    {"Parranda", "Птицеводство", "Poultry", "家禽业"},
    {"Asalarichilik", "Пчеловодство", "Beekeeping", "养蜂业"},
    {"Qurilish materiallari", "Строительные материалы", "Building Materials", "建筑材料"},
    {"Mebel", "Мебель", "Furniture", "家具"},
    {"Kiyim-kechak", "Одежда", "Clothing", "服装"},
    {"Elektronika", "Электроника", "Electronics", "电子产品"},
    {"Maishiy texnika", "Бытовая техника", "Home Appliances", "家用电器"},
    {"Avtomobil ehtiyot qismlari", "Автозапчасти", "Auto Parts", "汽车配件"},
    {"Tibbiyot", "Медицина", "Medicine", "医疗"},
    {"Kosmetika", "Косметика", "Cosmetics", "化妆品"},
    {"Sport mollari", "Спортивные товары", "Sports Goods", "体育用品"},
    {"Bolalar mollari", "Детские товары", "Children's Goods", "儿童用品"},
    {"Kitob va kanselyariya", "Книги и канцелярия", "Books and Stationery", "书籍和文具"},
    {"Uy-joy mollari", "Товары для дома", "Home Goods", "家居用品"},
    {"Bog' va uy hayvonlari", "Сад и домашние животные", "Garden and Pets", "园艺和宠物"},
    {"Boshqa", "Прочее", "Other", "其他"},
    {"Ishlab chiqarish", "Производство", "Manufacturing", "制造业"},
    {"Savdo", "Торговля", "Trade", "贸易"},
    {"Xizmat ko'rsatish", "Услуги", "Services", "服务业"},
    {"Qishloq xo'jaligi", "Сельское хозяйство", "Agriculture", "农业"},
    {"Qurilish", "Строительство", "Construction", "建筑业"},
    {"Transport", "Транспорт", "Transport", "运输"},
    {"IT va texnologiya", "IT и технологии", "IT and Technology", "信息技术"},
    {"Ta'lim", "Образование", "Education", "教育"},
    {"Sog'liqni saqlash", "Здравоохранение", "Healthcare", "医疗保健"},
    {"Turizm va mehmonxona", "Туризм и гостиничное дело", "Tourism and Hospitality", "旅游和酒店"},
    {"Moliya va bank", "Финансы и банковское дело", "Finance and Banking", "金融和银行"},
    {"Ulgurji savdo", "Оптовая торговля", "Wholesale Trade", "批发贸易"},
    {"Chakana savdo", "Розничная торговля", "Retail Trade", "零售贸易"},
    {"Oziq-ovqat sanoati", "Пищевая промышленность", "Food Industry", "食品工业"},
    {"Barchasi", "Все", "All", "全部"},
    {"Tanlang", "Выберите", "Select", "选择"},
    {"Ishlab chiqaruvchi", "Производитель", "Manufacturer", "制造商"},
    {"Importyor", "Импортер", "Importer", "进口商"},
    {"importyor", "импортер", "importer", "进口商"},
};
static_assert(std::size(kEntries) == 62);

struct Dictionary {
    QList<QString> keys;
    QList<QString> normalizedKeys;
    QList<QString> values;
};

const Dictionary *dictionaryFor(const QString &targetCode) {
    static const auto build = [](const char *DictionaryEntry::*column) {
        Dictionary d;
        for (const DictionaryEntry &entry : kEntries) {
            const QString key = QString::fromUtf8(entry.uz);
            d.keys.append(key);
            d.normalizedKeys.append(TranslationService::_normalize(key));
            d.values.append(QString::fromUtf8(entry.*column));
        }
        return d;
    };
    static const Dictionary ru = build(&DictionaryEntry::ru);
    static const Dictionary en = build(&DictionaryEntry::en);
    static const Dictionary zh = build(&DictionaryEntry::zh);
    if (targetCode == QLatin1String("ru"))
        return &ru;
    if (targetCode == QLatin1String("en"))
        return &en;
    if (targetCode == QLatin1String("zh-cn"))
        return &zh;
    return nullptr;
}

std::optional<QString> exactLookup(const Dictionary &d, const QString &text) {
    const qsizetype i = d.keys.indexOf(text);
    return i < 0 ? std::nullopt : std::optional<QString>(d.values.at(i));
}

} // namespace

TranslationService::TranslationService()
    : m_translator(std::make_shared<LibreTranslateClient>()) {}

TranslationService &TranslationService::instance() {
    static TranslationService service;
    return service;
}

QString TranslationService::targetCodeFor(AppLocale locale) {
    // The translation service names simplified Chinese "zh-cn"; the other codes are the languages' own.
    return locale == AppLocale::zh ? QStringLiteral("zh-cn") : AppLocaleUtils::languageCode(locale);
}

QString TranslationService::currentTargetLang() const {
    return targetCodeFor(LocaleSettings::instance().currentLocale());
}

bool TranslationService::needsTranslation() const {
    return LocaleSettings::instance().currentLocale() != AppLocale::uz;
}

QString TranslationService::_normalize(const QString &text) {
    QString out = text.toLower();
    for (QChar &c : out) {
        const char16_t u = c.unicode();
        if (u == 0x0060 || u == 0x02BC || u == 0x2018 || u == 0x2019)
            c = QChar(0x0027);
    }
    return out.trimmed();
}

std::optional<QString> TranslationService::dictionaryLookup(const QString &text, const QString &targetCode) {
    const Dictionary *d = dictionaryFor(targetCode);
    if (!d)
        return std::nullopt;
    if (auto hit = exactLookup(*d, text))
        return hit;
    if (auto hit = exactLookup(*d, text.trimmed()))
        return hit;
    const QString normalized = _normalize(text);
    const qsizetype i = d->normalizedKeys.indexOf(normalized);
    return i < 0 ? std::nullopt : std::optional<QString>(d->values.at(i));
}

QCoro::Task<QString> TranslationService::translate(QString text) {
    if (text.isEmpty())
        co_return text;
    // Read once: a change of language while the outside service answers keeps this call's target.
    const QString target = currentTargetLang();
    if (target == QLatin1String("uz"))
        co_return text;

    const QPair<QString, QString> key(target, text);
    if (const auto cached = m_cache.constFind(key); cached != m_cache.constEnd())
        co_return *cached;

    if (const std::optional<QString> known = dictionaryLookup(text, target)) {
        m_cache.insert(key, *known);
        co_return *known;
    }

    // The service lives for the run; the translator is held for the whole call even if it is replaced.
    const std::shared_ptr<IMachineTranslator> translator = m_translator;
    MachineTranslation result;
    try {
        result = co_await translator->translate(text, target);
    } catch (const std::exception &e) {
        result = MachineTranslation{false, {}, QString::fromUtf8(e.what())};
    }
    if (!result.ok) {
        qWarning().noquote() << QStringLiteral("Translation error: ") + result.error;
        co_return text;
    }
    m_cache.insert(key, result.text);
    co_return result.text;
}

void TranslationService::setTranslator(std::shared_ptr<IMachineTranslator> translator) {
    m_translator = std::move(translator);
}

void TranslationService::clearCacheForTests() {
    m_cache.clear();
}
