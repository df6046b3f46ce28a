// SystemParametersInfoW and the system message table as Wine provides them.
#include "lib/os.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace os = tamsel::os;

TEST(SystemParameters, WineRefusesTheCursorCallsWithTheirLastError) {
    constexpr std::uint32_t spi_setcursorsize = 0x2029;
    const auto sized = os::system_parameters_info(spi_setcursorsize, 0, 48, SPIF_SENDCHANGE);
    const auto reloaded = os::system_parameters_info(SPI_SETCURSORS, 0, 0, SPIF_SENDCHANGE);
    ASSERT_FALSE(sized);
    EXPECT_EQ(sized.error(), 1439u);
    ASSERT_FALSE(reloaded);
    EXPECT_EQ(reloaded.error(), 1439u);
}

TEST(SystemParameters, SucceedingCallsReportSuccess) {
    int mouse[3] = {-1, -1, -1};
    EXPECT_TRUE(
        os::system_parameters_info(SPI_GETMOUSE, 0, reinterpret_cast<std::uintptr_t>(mouse), 0));
    EXPECT_NE(mouse[2], -1);
}

TEST(SystemMessages, AreTrimmedAndSharedByWin32HresultCodes) {
    for (const std::uint32_t code : {2u, 3u, 5u, 1439u}) {
        SCOPED_TRACE(code);
        const auto message = os::system_message(code);
        ASSERT_TRUE(message);
        ASSERT_FALSE(message->empty());
        EXPECT_EQ(std::string(" \t\r\n").find(message->back()), std::string::npos) << *message;
        EXPECT_EQ(os::system_message(0x80070000u | code), message);
    }
}

TEST(SystemMessages, CodesWithoutAMessageHaveNone) {
    EXPECT_EQ(os::system_message(0x2000BEEFu), std::nullopt);
    EXPECT_EQ(os::system_message(0x8007BEEFu), std::nullopt);
}
