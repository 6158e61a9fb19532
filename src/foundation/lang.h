#pragma once

#include <memory>
#include <string>
#include <vector>

/// Translations: one INI file "<language>.lang" for each language, in the program's folder.
/// Lookups may come from any thread; loading and observing belong to the main thread.
namespace nolta::Lang {

class Observer {
public:
    virtual ~Observer() = default;

    virtual void languageLoaded() = 0;
};

/// Has a window set its captions anew whenever a language is loaded.
template <typename Window>
class InitLangObserver : public Observer {
public:
    explicit InitLangObserver(Window& window) : window_(window) {}

    void languageLoaded() override { window_.translateCaptions(); }

private:
    Window& window_;
};

/// The observer is told of every load for as long as its owner keeps it alive.
void addObserver(std::weak_ptr<Observer> observer);

std::string translate(const std::string& key, std::string defaultText);

/// The operator's text for an error code; empty when the language has none.
std::string errorText(short code);

/// The names of the language files, sorted.
std::vector<std::string> languages();

/// Does nothing unless `name` is one of `languages()`.
void loadLanguage(const std::string& name);

std::string currentLanguage();

}  // namespace nolta::Lang
