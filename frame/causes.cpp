// SPDX-License-Identifier: MIT
#include "frame/causes.h"

namespace frame {

Cp866Text causeOf(platform::Code code) {
  using platform::Code;
  switch (code) {
    case Code::refused: return cp866("отказ");
    case Code::fileNotFound: return cp866("файл не найден");
    case Code::pathNotFound: return cp866("путь не найден");
    case Code::tooManyOpenFiles: return cp866("слишком много открытых файлов");
    case Code::accessDenied: return cp866("доступ запрещён");
    case Code::invalidHandle: return cp866("поток закрыт");
    case Code::outOfMemory: return cp866("не хватает памяти");
    case Code::generalFailure: return cp866("сбой системы");
    case Code::diskFull: return cp866("диск заполнен");
    case Code::notOpen: return cp866("файл не открыт");
    case Code::notOpenForReading: return cp866("файл не открыт для чтения");
    case Code::notOpenForWriting: return cp866("файл не открыт для записи");
    case Code::notANumber: return cp866("не число");
    case Code::writeProtected: return cp866("диск защищён от записи");
    case Code::notReady: return cp866("устройство не готово");
    case Code::writeFault: return cp866("ошибка записи на устройство");
    case Code::readFault: return cp866("ошибка чтения с устройства");
    case Code::keyboardEnded: return cp866("клавиатура закрыта");
    case Code::breakKey: return cp866("прервано");
  }
  // The other failures of a device.
  return cp866("сбой устройства");
}

}  // namespace frame
