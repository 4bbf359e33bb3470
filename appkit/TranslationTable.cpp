// The translations of the kit's texts. Every row lists every message, in the
// order of the English list below.

#include "appkit/Translation.h"

namespace quorvane::appkit
{
namespace en
{
// The names in braces must stay exactly as spelled here in every translation, because substitute
// compares them case by case: "{Version}" would be shown as written. Their order is free, since
// each is looked up by name. With Echo, 1.2.0 and VST3 this reads "Echo 1.2.0 (VST3). Click for
// updates".
const char* const clickForUpdates = "{product} {version} ({format}). Click for updates";
// These constants are the lookup keys of all the rows below. They are local to this source file,
// so callers elsewhere pass the same wording as text; if the wording changes here but not at a
// caller, that caller's text is no longer found and stays English.
const char* const checkForUpdates = "Check for updates";
// The interval is part of the wording, so a different schedule means editing this text and its
// eleven translations.
const char* const onceADay = "Automatically, once a day";
// This wording is also exported as stockSourceNote, so the default text and its lookup key cannot
// drift apart.
const char* const sourceNote = "Release information comes from the maker's site.";
// The adjacent literals are joined into one string, and the joined string is the key. The space at
// the end of the first piece matters: without it the text would read "product.Only" and a caller
// passing the properly spaced text would find no translation.
const char* const sourceDetail =
    "Update checks ask the maker's site for the latest release of this product. "
    "Only its name and version are sent, and the versions are compared here on your machine.";
// The site must be filled in after translation. Once the name has replaced "{site}", the text
// equals no key and would stay English.
const char* const asksSite = "Asks {site} for the latest release.";
// This text tells the user what leaves the machine. If the contents of the request change, this
// wording, sourceDetail and the translations of both have to change with it.
const char* const requestGoesTo = "The request goes to {site}, the maker's site, which sees your IP address and "
                                  "this product's name and version. Nothing else is sent, and the versions are "
                                  "compared here on your machine.";
// Keys are compared whole, punctuation included, so the same words without the question mark would
// not be found.
const char* const likeTheApp = "Like the app?";
const char* const close = "Close";
const char* const copyBuildStamp = "Copy build stamp";
// The lower-case initial is part of the key: the comparison is case-sensitive, and "Copied" would
// come back untranslated.
const char* const copied = "copied";
// Shares its first letters with checkForUpdates but is a separate key; a lookup needs the full
// text to match, not just its beginning.
const char* const checking = "Checking for updates";
const char* const couldNotCheck = "Could not check (offline?)";
const char* const upToDate = "Up to date";
// The "v" is already in the text, so the version has to be passed without one: 1.4.0 gives "Update
// available: v1.4.0, download", while v1.4.0 would give "vv1.4.0".
const char* const updateAvailable = "Update available: v{version}, download";
// Differs from updateAvailable only in its opening words but needs its own pair, because whole
// sentences are translated and never pieced together from parts.
const char* const latestRelease = "Latest release: v{version}, download";
// The single word has its own pair although the two texts above end in it: there it is lower case
// and part of a sentence, here it stands alone with a capital.
const char* const download = "Download";
} // namespace en

// The header declares these two extern, which gives them external linkage; a const at namespace
// scope would otherwise be local to this file. Since they point at the key texts,
// translateIfDefault translates an unchanged stock note, while a note with other wording passes
// through as it is.
const char* const stockSourceNote = en::sourceNote;
const char* const stockSourceDetail = en::sourceDetail;

namespace
{
// Each row holds 17 pairs of key and translation. translate searches by text, so the order does
// not affect the result, and a missing pair would turn only that one text English. The strings
// must be compiled as UTF-8, because translate decodes them that way: the "ü" in "für" is two
// bytes. The reader is addressed formally, with "Sie" and "Ihr".
const TranslationPair german[] = {
    { en::clickForUpdates, "{product} {version} ({format}). Klicken für Updates" },
    { en::checkForUpdates, "Nach Updates suchen" },
    { en::onceADay, "Automatisch, einmal am Tag" },
    { en::sourceNote, "Versionsinformationen kommen von der Website des Herstellers." },
    { en::sourceDetail, "Die Update-Prüfung fragt die Website des Herstellers nach der neuesten Version dieses "
                        "Produkts. Gesendet werden nur sein Name und seine Version, und die Versionen werden hier "
                        "auf Ihrem Rechner verglichen." },
    { en::asksSite, "Fragt {site} nach der neuesten Version." },
    { en::requestGoesTo, "Die Anfrage geht an {site}, die Website des Herstellers; sie sieht Ihre IP-Adresse sowie "
                         "Namen und Version dieses Produkts. Sonst wird nichts gesendet, und die Versionen werden "
                         "hier auf Ihrem Rechner verglichen." },
    { en::likeTheApp, "Gefällt Ihnen die App?" },
    { en::close, "Schließen" },
    { en::copyBuildStamp, "Build-Stempel kopieren" },
    { en::copied, "kopiert" },
    { en::checking, "Suche nach Updates" },
    { en::couldNotCheck, "Prüfung fehlgeschlagen (offline?)" },
    { en::upToDate, "Aktuell" },
    { en::updateAvailable, "Update verfügbar: v{version}, herunterladen" },
    { en::latestRelease, "Neueste Version: v{version}, herunterladen" },
    { en::download, "Herunterladen" },
};

// The row's code is the language's, "uk", not the country's: "uk_UA" is cut at the underscore, and
// "ua" would never match. The apostrophe in "комп’ютері" is the typographic character, so it is a
// multi-byte sequence in the string rather than an ASCII quote.
const TranslationPair ukrainian[] = {
    { en::clickForUpdates, "{product} {version} ({format}). Натисніть, щоб перевірити оновлення" },
    { en::checkForUpdates, "Перевірити оновлення" },
    { en::onceADay, "Автоматично, раз на день" },
    { en::sourceNote, "Відомості про випуски надходять із сайту виробника." },
    { en::sourceDetail, "Перевірка оновлень дізнається на сайті виробника, який випуск цього продукту найновіший. "
                        "Надсилаються лише його назва та версія, а версії порівнюються тут, на вашому комп’ютері." },
    { en::asksSite, "Запитує найновіший випуск у {site}." },
    { en::requestGoesTo, "Запит надходить до {site}, сайту виробника, який бачить вашу IP-адресу, а також назву "
                         "й версію цього продукту. Більше нічого не надсилається, а версії порівнюються тут, на "
                         "вашому комп’ютері." },
    { en::likeTheApp, "Подобається застосунок?" },
    { en::close, "Закрити" },
    { en::copyBuildStamp, "Копіювати штамп збірки" },
    { en::copied, "скопійовано" },
    { en::checking, "Перевірка оновлень" },
    { en::couldNotCheck, "Не вдалося перевірити (немає з’єднання?)" },
    { en::upToDate, "Актуальна версія" },
    { en::updateAvailable, "Доступне оновлення: v{version}, завантажити" },
    { en::latestRelease, "Найновіший випуск: v{version}, завантажити" },
    { en::download, "Завантажити" },
};

// A site name is inserted exactly as given, without a case ending. The sentences therefore place
// "{site}" after a preposition, as in "у {site}" and "на {site}", where an undeclined name can
// stand.
const TranslationPair russian[] = {
    { en::clickForUpdates, "{product} {version} ({format}). Нажмите, чтобы проверить обновления" },
    { en::checkForUpdates, "Проверить обновления" },
    { en::onceADay, "Автоматически, раз в день" },
    { en::sourceNote, "Сведения о выпусках поступают с сайта производителя." },
    { en::sourceDetail, "Проверка обновлений узнаёт на сайте производителя, какой выпуск этого продукта самый "
                        "новый. Отправляются только его название и версия, а версии сравниваются здесь, на вашем "
                        "компьютере." },
    { en::asksSite, "Запрашивает у {site} последний выпуск." },
    { en::requestGoesTo, "Запрос отправляется на {site}, сайт производителя, который видит ваш IP-адрес, а также "
                         "название и версию этого продукта. Больше ничего не отправляется, а версии сравниваются "
                         "здесь, на вашем компьютере." },
    { en::likeTheApp, "Нравится приложение?" },
    { en::close, "Закрыть" },
    { en::copyBuildStamp, "Копировать штамп сборки" },
    { en::copied, "скопировано" },
    { en::checking, "Проверка обновлений" },
    { en::couldNotCheck, "Не удалось проверить (нет сети?)" },
    { en::upToDate, "Актуальная версия" },
    { en::updateAvailable, "Доступно обновление: v{version}, скачать" },
    { en::latestRelease, "Последний выпуск: v{version}, скачать" },
    { en::download, "Скачать" },
};

// The code for Czech is "cs", as in "cs_CZ"; a row named after the country would not be found. As
// in the other rows, the placeholders keep their English names, because they are matched after
// translation, when the text is already Czech.
const TranslationPair czech[] = {
    { en::clickForUpdates, "{product} {version} ({format}). Klikněte pro aktualizace" },
    { en::checkForUpdates, "Zkontrolovat aktualizace" },
    { en::onceADay, "Automaticky, jednou denně" },
    { en::sourceNote, "Informace o vydáních pocházejí z webu výrobce." },
    { en::sourceDetail, "Kontrola aktualizací se ptá webu výrobce na nejnovější vydání tohoto produktu. Odesílá se "
                        "jen jeho název a verze a verze se porovnávají zde, ve vašem počítači." },
    { en::asksSite, "Ptá se {site} na nejnovější vydání." },
    { en::requestGoesTo, "Požadavek jde na {site}, web výrobce, který vidí vaši IP adresu a název a verzi tohoto "
                         "produktu. Nic jiného se neodesílá a verze se porovnávají zde, ve vašem počítači." },
    { en::likeTheApp, "Líbí se vám aplikace?" },
    { en::close, "Zavřít" },
    { en::copyBuildStamp, "Kopírovat razítko sestavení" },
    { en::copied, "zkopírováno" },
    { en::checking, "Hledání aktualizací" },
    { en::couldNotCheck, "Nelze zkontrolovat (offline?)" },
    { en::upToDate, "Aktuální" },
    { en::updateAvailable, "Dostupná aktualizace: v{version}, stáhnout" },
    { en::latestRelease, "Nejnovější vydání: v{version}, stáhnout" },
    { en::download, "Stáhnout" },
};

// One row serves every region: "es_MX" and "es_ES" are both cut to "es". The reader is addressed
// informally, with "tu" and "te", so a new text should keep to that form. The opening "¿" belongs
// to the string, as nothing adds it later.
const TranslationPair spanish[] = {
    { en::clickForUpdates, "{product} {version} ({format}). Haz clic para buscar actualizaciones" },
    { en::checkForUpdates, "Buscar actualizaciones" },
    { en::onceADay, "Automáticamente, una vez al día" },
    { en::sourceNote, "La información de versiones procede del sitio del fabricante." },
    { en::sourceDetail, "La búsqueda de actualizaciones pregunta al sitio del fabricante por la última versión de "
                        "este producto. Solo se envían su nombre y su versión, y las versiones se comparan aquí, "
                        "en tu equipo." },
    { en::asksSite, "Pregunta a {site} por la última versión." },
    { en::requestGoesTo, "La solicitud va a {site}, el sitio del fabricante, que ve tu dirección IP y el nombre y "
                         "la versión de este producto. No se envía nada más, y las versiones se comparan aquí, en "
                         "tu equipo." },
    { en::likeTheApp, "¿Te gusta la app?" },
    { en::close, "Cerrar" },
    { en::copyBuildStamp, "Copiar sello de compilación" },
    { en::copied, "copiado" },
    { en::checking, "Buscando actualizaciones" },
    { en::couldNotCheck, "No se pudo comprobar (¿sin conexión?)" },
    { en::upToDate, "Actualizado" },
    { en::updateAvailable, "Actualización disponible: v{version}, descargar" },
    { en::latestRelease, "Última versión: v{version}, descargar" },
    { en::download, "Descargar" },
};

// French puts a space before a colon and a question mark, and that space is written into the
// strings: version 1.4.0 gives "Mise à jour disponible : v1.4.0, télécharger". The keys keep the
// English spacing. The reader is addressed with "vous".
const TranslationPair french[] = {
    { en::clickForUpdates, "{product} {version} ({format}). Cliquez pour les mises à jour" },
    { en::checkForUpdates, "Rechercher des mises à jour" },
    { en::onceADay, "Automatiquement, une fois par jour" },
    { en::sourceNote, "Les informations de version proviennent du site du fabricant." },
    { en::sourceDetail, "La recherche de mises à jour demande au site du fabricant la dernière version de ce "
                        "produit. Seuls son nom et sa version sont envoyés, et les versions sont comparées ici, "
                        "sur votre machine." },
    { en::asksSite, "Demande la dernière version à {site}." },
    { en::requestGoesTo, "La requête est envoyée à {site}, le site du fabricant, qui voit votre adresse IP ainsi "
                         "que le nom et la version de ce produit. Rien d’autre n’est envoyé, et les versions sont "
                         "comparées ici, sur votre machine." },
    { en::likeTheApp, "Vous aimez l’application ?" },
    { en::close, "Fermer" },
    { en::copyBuildStamp, "Copier le tampon de compilation" },
    { en::copied, "copié" },
    { en::checking, "Recherche de mises à jour" },
    { en::couldNotCheck, "Vérification impossible (hors ligne ?)" },
    { en::upToDate, "À jour" },
    { en::updateAvailable, "Mise à jour disponible : v{version}, télécharger" },
    { en::latestRelease, "Dernière version : v{version}, télécharger" },
    { en::download, "Télécharger" },
};

// The site name follows a plain "a", with no article that would have to agree with it, so a name
// can be inserted whatever its gender or first letter. The reader is addressed informally, with
// "tu".
const TranslationPair italian[] = {
    { en::clickForUpdates, "{product} {version} ({format}). Fai clic per gli aggiornamenti" },
    { en::checkForUpdates, "Cerca aggiornamenti" },
    { en::onceADay, "Automaticamente, una volta al giorno" },
    { en::sourceNote, "Le informazioni sulle versioni provengono dal sito del produttore." },
    { en::sourceDetail, "La ricerca di aggiornamenti chiede al sito del produttore l’ultima versione di questo "
                        "prodotto. Vengono inviati solo il suo nome e la sua versione, e le versioni vengono "
                        "confrontate qui, sul tuo computer." },
    { en::asksSite, "Chiede a {site} l’ultima versione." },
    { en::requestGoesTo, "La richiesta va a {site}, il sito del produttore, che vede il tuo indirizzo IP e il nome "
                         "e la versione di questo prodotto. Non viene inviato nient’altro, e le versioni vengono "
                         "confrontate qui, sul tuo computer." },
    { en::likeTheApp, "Ti piace l’app?" },
    { en::close, "Chiudi" },
    { en::copyBuildStamp, "Copia il timbro della build" },
    { en::copied, "copiato" },
    { en::checking, "Ricerca di aggiornamenti" },
    { en::couldNotCheck, "Impossibile verificare (offline?)" },
    { en::upToDate, "Aggiornato" },
    { en::updateAvailable, "Aggiornamento disponibile: v{version}, scarica" },
    { en::latestRelease, "Ultima versione: v{version}, scarica" },
    { en::download, "Scarica" },
};

// The reader is addressed informally, and the pronoun takes a capital, as in "Twoim" and "Ci"; new
// texts should match. The name after "{site}" is explained by "strony producenta", which carries
// the case ending that the inserted name lacks.
const TranslationPair polish[] = {
    { en::clickForUpdates, "{product} {version} ({format}). Kliknij, aby sprawdzić aktualizacje" },
    { en::checkForUpdates, "Sprawdź aktualizacje" },
    { en::onceADay, "Automatycznie, raz dziennie" },
    { en::sourceNote, "Informacje o wydaniach pochodzą ze strony producenta." },
    { en::sourceDetail, "Sprawdzanie aktualizacji pyta stronę producenta o najnowsze wydanie tego produktu. "
                        "Wysyłane są tylko jego nazwa i wersja, a wersje są porównywane tutaj, na Twoim komputerze." },
    { en::asksSite, "Pyta {site} o najnowsze wydanie." },
    { en::requestGoesTo, "Zapytanie trafia do {site}, strony producenta, która widzi Twój adres IP oraz nazwę i "
                         "wersję tego produktu. Nic więcej nie jest wysyłane, a wersje są porównywane tutaj, na "
                         "Twoim komputerze." },
    { en::likeTheApp, "Podoba Ci się aplikacja?" },
    { en::close, "Zamknij" },
    { en::copyBuildStamp, "Kopiuj znacznik kompilacji" },
    { en::copied, "skopiowano" },
    { en::checking, "Sprawdzanie aktualizacji" },
    { en::couldNotCheck, "Nie udało się sprawdzić (brak sieci?)" },
    { en::upToDate, "Aktualna wersja" },
    { en::updateAvailable, "Dostępna aktualizacja: v{version}, pobierz" },
    { en::latestRelease, "Najnowsze wydanie: v{version}, pobierz" },
    { en::download, "Pobierz" },
};

// The wording is Brazilian, as "baixar" for download shows. The region is cut from the tag, so
// "pt_BR" and "pt_PT" both get this row; a separate European text would need languageCodeFrom to
// keep the region.
const TranslationPair portuguese[] = {
    { en::clickForUpdates, "{product} {version} ({format}). Clique para buscar atualizações" },
    { en::checkForUpdates, "Buscar atualizações" },
    { en::onceADay, "Automaticamente, uma vez por dia" },
    { en::sourceNote, "As informações de versão vêm do site do fabricante." },
    { en::sourceDetail, "A busca por atualizações pergunta ao site do fabricante qual é a versão mais recente deste "
                        "produto. Só são enviados o nome e a versão dele, e as versões são comparadas aqui, no seu "
                        "computador." },
    { en::asksSite, "Pergunta a {site} qual é a versão mais recente." },
    { en::requestGoesTo, "A solicitação vai para {site}, o site do fabricante, que vê o seu endereço IP e o nome e "
                         "a versão deste produto. Nada mais é enviado, e as versões são comparadas aqui, no seu "
                         "computador." },
    { en::likeTheApp, "Gostou do app?" },
    { en::close, "Fechar" },
    { en::copyBuildStamp, "Copiar carimbo da compilação" },
    { en::copied, "copiado" },
    { en::checking, "Buscando atualizações" },
    { en::couldNotCheck, "Não foi possível verificar (sem conexão?)" },
    { en::upToDate, "Atualizado" },
    { en::updateAvailable, "Atualização disponível: v{version}, baixar" },
    { en::latestRelease, "Versão mais recente: v{version}, baixar" },
    { en::download, "Baixar" },
};

// The reader is addressed with the polite "dumneavoastră", and the verbs follow it, as in "Faceți
// clic". Button texts such as "Caută actualizări" and "Descarcă" use the short form instead, so a
// new text should follow whichever kind it belongs to.
const TranslationPair romanian[] = {
    { en::clickForUpdates, "{product} {version} ({format}). Faceți clic pentru actualizări" },
    { en::checkForUpdates, "Caută actualizări" },
    { en::onceADay, "Automat, o dată pe zi" },
    { en::sourceNote, "Informațiile despre versiuni vin de pe site-ul producătorului." },
    { en::sourceDetail, "Căutarea actualizărilor întreabă site-ul producătorului care este cea mai nouă versiune a "
                        "acestui produs. Se trimit doar numele și versiunea lui, iar versiunile sunt comparate aici, "
                        "pe calculatorul dumneavoastră." },
    { en::asksSite, "Întreabă {site} care este cea mai nouă versiune." },
    { en::requestGoesTo, "Cererea ajunge la {site}, site-ul producătorului, care vede adresa dumneavoastră IP, "
                         "precum și numele și versiunea acestui produs. Nu se trimite nimic altceva, iar versiunile "
                         "sunt comparate aici, pe calculatorul dumneavoastră." },
    { en::likeTheApp, "Vă place aplicația?" },
    { en::close, "Închide" },
    { en::copyBuildStamp, "Copiază marcajul compilării" },
    { en::copied, "copiat" },
    { en::checking, "Se caută actualizări" },
    { en::couldNotCheck, "Nu s-a putut verifica (fără conexiune?)" },
    { en::upToDate, "La zi" },
    { en::updateAvailable, "Actualizare disponibilă: v{version}, descarcă" },
    { en::latestRelease, "Cea mai nouă versiune: v{version}, descarcă" },
    { en::download, "Descarcă" },
};

// Turkish adds case endings to nouns, which an inserted name cannot take, so the word "adresine"
// after "{site}" carries the ending. "İndir" begins with a dotted capital and its lower-case form
// is written out in the two version texts; deriving one from the other by a general case
// conversion can give the wrong letter.
const TranslationPair turkish[] = {
    { en::clickForUpdates, "{product} {version} ({format}). Güncellemeler için tıklayın" },
    { en::checkForUpdates, "Güncellemeleri denetle" },
    { en::onceADay, "Otomatik olarak, günde bir kez" },
    { en::sourceNote, "Sürüm bilgileri üreticinin sitesinden gelir." },
    { en::sourceDetail, "Güncelleme denetimi, bu ürünün en son sürümünü üreticinin sitesine sorar. Yalnızca ürünün "
                        "adı ve sürümü gönderilir; sürümler burada, bilgisayarınızda karşılaştırılır." },
    { en::asksSite, "{site} adresine en son sürümü sorar." },
    { en::requestGoesTo, "İstek, üreticinin sitesi olan {site} adresine gider; bu site IP adresinizi ve bu ürünün "
                         "adını ve sürümünü görür. Başka hiçbir şey gönderilmez ve sürümler burada, "
                         "bilgisayarınızda karşılaştırılır." },
    { en::likeTheApp, "Uygulamayı beğendiniz mi?" },
    { en::close, "Kapat" },
    { en::copyBuildStamp, "Derleme damgasını kopyala" },
    { en::copied, "kopyalandı" },
    { en::checking, "Güncellemeler denetleniyor" },
    { en::couldNotCheck, "Denetlenemedi (çevrimdışı mı?)" },
    { en::upToDate, "Güncel" },
    { en::updateAvailable, "Güncelleme mevcut: v{version}, indir" },
    { en::latestRelease, "En son sürüm: v{version}, indir" },
    { en::download, "İndir" },
};

// Taking the array by reference lets the compiler deduce its length, so the count follows when a
// pair is added or removed: german gives 17. A plain pointer does not fit this parameter, which
// keeps translate's loop within the array.
template <std::size_t n>
TranslationRow row (const char* code, const TranslationPair (&pairs)[n])
{
    // The values follow the member order of TranslationRow. Only the address of the pairs is
    // stored, which is enough because the arrays live as long as the program.
    return { code, pairs, n };
}
} // namespace

// Gives rowFor the rows to search; the first row with a matching code wins, so a code should
// appear once. A new language needs an array of pairs above and an entry here; languageCodeFrom
// then accepts its code with no further change.
const std::vector<TranslationRow>& translationTable()
{
    // Built on the first call and then kept, so it can be used at any point of start-up. Codes
    // must be lower case, because languageCodeFrom lowers a tag before comparing. The "en" row has
    // a null pointer and a count of 0: translate finds the row, its loop runs zero times and the
    // English text is returned without the pointer being read.
    static const std::vector<TranslationRow> table {
        { "en", nullptr, 0 }, row ("de", german),     row ("uk", ukrainian), row ("ru", russian),
        row ("cs", czech),    row ("es", spanish),    row ("fr", french),    row ("it", italian),
        row ("pl", polish),   row ("pt", portuguese), row ("ro", romanian),  row ("tr", turkish),
    };
    // Returned by reference on purpose: rowFor hands out pointers to rows inside this vector, and
    // they would dangle if each call returned a copy.
    return table;
}

} // namespace quorvane::appkit
