/*
 * Turns a captured exception into a code and a text by rethrowing it into a chain of catch
 * clauses, ordered so that specific types are tried before std::exception.
 */
#include "core/base/erreur.hpp"

#include <stdexcept>
#include <system_error>

namespace fieldleaf {

DescriptionErreur decrireErreur(std::exception_ptr erreur) {
    try {
        if (erreur) std::rethrow_exception(erreur);
        // Reached only with a null pointer, which gives an empty message.
        return {std::string(codes::kInconnu), ""};
    } catch (const Erreur& e) {
        return {e.code(), e.what()};
    } catch (const std::invalid_argument& e) {
        // Thrown by the card operations and views on input they cannot use.
        return {std::string(codes::kArgument), e.what()};
    } catch (const std::system_error& e) {
        return {std::string(codes::kFichier), e.what()};
    } catch (const std::exception& e) {
        return {std::string(codes::kInconnu), e.what()};
    } catch (...) {
        return {std::string(codes::kInconnu), "erreur inconnue"};
    }
}

}  // namespace fieldleaf
