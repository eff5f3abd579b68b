// A real main window whose writing aids and tools are the logging fakes.
#pragma once

#include "fake_services.h"
#include "main_form_fixture.h"

namespace orv::testing {

class FakeServicesFixture : public MainWindowFixture {
protected:
    QStringList log;
    FakeAids *aids = nullptr;
    FakeTools *tools = nullptr;

    void SetUp() override
    {
        MainWindowFixture::SetUp();
        auto a = std::make_unique<FakeAids>(log);
        auto t = std::make_unique<FakeTools>(log);
        aids = a.get();
        tools = t.get();
        form->SetServices(std::move(a), std::move(t));
    }
};

} // namespace orv::testing
