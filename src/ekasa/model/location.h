#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

#include "ekasa/model/vocabulary.h"

namespace nolta::EKasa {

/// The place where a cash register is used. Texts are UTF-8 and their limits count bytes.
class Location {
public:
    virtual ~Location() = default;

    /// Appends the printable text, in code page 1250.
    virtual void writeText(std::ostream& out) const = 0;
    /// The name of the location's element in a request, with its prefix.
    virtual std::string tagName() const = 0;
    virtual Attributes attributes() const = 0;
    /// Whether the data is enough for a registration.
    virtual bool isComplete() const = 0;

    int sendingCount() const { return sendingCount_; }
    int& sendingCount() { return sendingCount_; }

protected:
    Location() = default;
    Location(const Location&) = default;
    Location& operator=(const Location&) = default;

private:
    int sendingCount_ = 1;
};

class Gps : public Location {
public:
    /// Stands for a coordinate that was not given.
    static constexpr double kMissing = -1;

    Gps(double axisX, double axisY) : axisX_(axisX), axisY_(axisY) {}

    double axisX() const { return axisX_; }
    double axisY() const { return axisY_; }

    void writeText(std::ostream& out) const override;
    std::string tagName() const override;
    Attributes attributes() const override;
    bool isComplete() const override { return axisX_ > kMissing && axisY_ > kMissing; }

private:
    double axisX_;
    double axisY_;
};

/// A postal address. A setter raises -507 for a value that the schema does not allow, and keeps the earlier one.
class Address : public Location {
public:
    void setMunicipality(std::string_view municipality);
    void setStreetName(std::string_view name);
    void setBuildingNumber(std::string_view number);
    void setPostalCode(std::string_view code);
    /// Any text of up to 100 bytes: for values from the tax authority's documents.
    void setPropertyRegistrationNumber(std::string_view number);
    /// Up to ten digits: for values from a print job or from the operator.
    void setPropertyRegistrationNumberDigits(std::string_view number);

    const std::string& municipality() const { return municipality_; }
    const std::string& streetName() const { return streetName_; }
    const std::string& buildingNumber() const { return buildingNumber_; }
    const std::string& postalCode() const { return postalCode_; }
    const std::string& propertyRegistrationNumber() const { return propertyRegistrationNumber_; }

    void writeText(std::ostream& out) const override;
    std::string tagName() const override;
    Attributes attributes() const override;
    bool isComplete() const override { return !municipality_.empty() && !streetName_.empty(); }

private:
    std::string municipality_;
    std::string streetName_;
    std::string buildingNumber_;
    std::string postalCode_;
    std::string propertyRegistrationNumber_;
};

/// An address with its country, as in the cash register's identity. The country is never sent.
class PhysicalAddress : public Address {
public:
    void setCountry(std::string_view country);
    const std::string& country() const { return country_; }

    void writeText(std::ostream& out) const override;
    bool isComplete() const override { return !country_.empty() && Address::isComplete(); }

private:
    std::string country_;
};

/// A place described in words, which a request carries as the element's content.
class Other : public Location {
public:
    /// Raises -507 unless the text has 1 to 255 bytes.
    explicit Other(std::string_view text);

    const std::string& text() const { return text_; }

    void writeText(std::ostream& out) const override;
    std::string tagName() const override;
    Attributes attributes() const override { return {}; }
    bool isComplete() const override { return true; }

private:
    std::string text_;
};

}  // namespace nolta::EKasa
