# The longest tests start first, so that a parallel run does not end waiting
# on one of them started last. Seconds each took in a release run on a busy
# machine; only their order counts. Tests not named here start after them,
# ordered by the run's own timing data once there is some. A name that no
# test has any more is passed over.
set(_pv_costs
  DbfLocks.FailedWritesAreReportedNotHidden                                                  46
  ImageLayer.PicturesOverThePixelLimitAreRefusedFromTheirHeader                              23
  StartupMergeFaults.ProcessKilledAtAnyStepThenNormalStartLosesNothing                       22
  DbfAppendFaults.AnAppendKilledAtAnyWriteLeavesWhatBothReadersShowAlike                     18
  StartupMergeFaults.CrashAtAnyStepThenNormalStartLosesNothing                               14
  SaveFaults.SavingOneLayoutAThousandTimesKeepsTheMemoFileBounded                            14
  StartupMergeFaults.FailureAtAnyStepThenNormalStartLosesNothing                             14
  DbfCore.CommaDecimalLocaleStillWritesPoint                                                 13
  DbfAppendFaults.AnAppendThatFailsPutsTheFileBackAsItWas                                    9
  SaveFaults.TwoCopiesRenamingToOneNameLeaveOneLayoutOfThatNameAndTheOtherIsRefused          8
  RestoreFaults.EveryStepCutShortLeavesWholeTables                                           8
  ShellDesigners.ADesignerTallerThanTheWorkAreaIsSizedToFitIt                                8
  SaveFaults.AKillBeforeAnyWriteLeavesTheLayoutWholeOldOrNew                                 7
  SeatListBuilder.RefusesJobsPastTheBoundBeforeWritingAnything                               7
  Backup.ABackupCutShortAtAnyStepIsNeverRestoredAsAMixture                                   6
  StartupMergeSpace.TablesLeftUnmergedByAFullDiskAreNamedAndMergedAtTheNextStart             6
  PrintEndToEnd.ThroughARealPrintQueueEachJobHoldsItsSheetsNumbersInPlace                    6
  PrintSetup.APrinterPluggedInDuringTheRunTakesNoJobMeantForTheChosenFile                    6
  TheaterPrint.SampleTheaterPrintsEverySeatOnStubAndTicket                                   6
  TheaterSetup.AddBlockKilledAtAnyWriteLeavesNoBlankBlock                                    5
  TheaterPrint.PrintModesTwoAndThreeDrawTheirLayers                                          4
  RealDesktop.APictureDraggedFromTheGraphicsManagerLandsOnTheDesignersPicture                4
  PrintDialogs.APdfFileChosenInSetupStaysChosenForTheNextPrint                               4
  PrintEndToEnd.APdfPageIsTheStocksSheetWithoutLetterOffsets                                 4
  PrintSetup.AChosenPrinterThatWasRemovedIsToldAndNoOtherOneIsTaken                          4
  CardPrinting.TheDeliveredSamplesPrintNoTextOverAnother                                     4
  SaveFaults.AFullDiskAtAnyWriteSaysWhyAndLeavesTheLayoutAsItWas                             3
  PrintModes.ReprintedSheetHoldsItsNumbersWhereTheFirstJobPutThem                            3
  EveryDialog.NothingIsCutOffOrOverlaps                                                      3
  PrintEndToEnd.PrintingToAnExistingPdfAsksFirstAndTheStatusBarSaysWhereItWent               3
  StockPreview.PicturesPrintTheirDimensionsAndTintTheFirstTicket                             3
  CardPrinting.ListedNumbersKeepTheDigitsTheyWereTypedWith                                   3
)
while(_pv_costs)
  list(POP_FRONT _pv_costs _pv_test _pv_seconds)
  set_tests_properties(${_pv_test} PROPERTIES COST ${_pv_seconds})
endwhile()
