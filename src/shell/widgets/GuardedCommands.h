#pragma once

#include "core/platform/ErrorReporter.h"

#include <QObject>
#include <cstddef>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

namespace kvq {

// The one way a control, an action, a shortcut, a context menu or a timer reaches a command.
//
// Qt gives no guarantee for an exception that crosses a signal-slot frame, so no command lets one
// out: it runs under guarded(), and an error it raises goes to the default error handler (its text
// in a message box), ends that command only and leaves the shell running.

namespace detail {

// Whether the command takes the first `Count` of the arguments.
template <std::size_t Count, typename Receiver, typename Command, typename Arguments>
constexpr bool takesLeading()
{
    return []<std::size_t... I>(std::index_sequence<I...>)
    {
        if constexpr (std::is_member_function_pointer_v<Command>)
            return std::is_invocable_v<const Command&, Receiver*, std::tuple_element_t<I, Arguments>...>;
        else
            return std::is_invocable_v<const Command&, std::tuple_element_t<I, Arguments>...>;
    }
    (std::make_index_sequence<Count>{});
}

// Calls the command with as many of the signal's arguments, from the first, as it takes, as Qt does
// for a slot: a button's clicked(bool) reaches a command that takes nothing.
template <typename Receiver, typename Command, typename Arguments,
          std::size_t Count = std::tuple_size_v<Arguments>>
void callWithLeading(Receiver* receiver, const Command& command, const Arguments& arguments)
{
    if constexpr (takesLeading<Count, Receiver, Command, Arguments>()) {
        [&]<std::size_t... I>(std::index_sequence<I...>)
        {
            if constexpr (std::is_member_function_pointer_v<Command>)
                std::invoke(command, receiver, std::get<I>(arguments)...);
            else
                std::invoke(command, std::get<I>(arguments)...);
        }
        (std::make_index_sequence<Count>{});
    } else if constexpr (Count > 0) {
        callWithLeading<Receiver, Command, Arguments, Count - 1>(receiver, command, arguments);
    } else {
        static_assert(Count > 0, "the command cannot be called with the signal's arguments");
    }
}

} // namespace detail

// The command, a member function of `receiver` or any callable, wrapped so that it runs under the
// guard. The result takes whatever it is called with and passes on what the command takes; called
// with nothing, it suits a single-shot timer or a queued call as well.
template <typename Receiver, typename Command>
auto guardedCommand(ErrorReporter& reporter, Receiver* receiver, Command command)
{
    return [&reporter, receiver, command](const auto&... arguments) -> void {
        guarded(reporter,
                [&] { detail::callWithLeading(receiver, command, std::forward_as_tuple(arguments...)); });
    };
}

// Connects a control's signal to a command that runs under the guard. `receiver` is also the
// connection's context: the connection ends with it.
template <typename Sender, typename Signal, typename Receiver, typename Command>
QMetaObject::Connection connectCommand(ErrorReporter& reporter, const Sender* sender, Signal signal,
                                       Receiver* receiver, Command command)
{
    return QObject::connect(sender, signal, receiver, guardedCommand(reporter, receiver, std::move(command)));
}

} // namespace kvq
